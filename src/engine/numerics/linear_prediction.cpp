#include "engine/numerics/linear_prediction.h"

#include <algorithm>
#include <limits>

namespace matfit {
namespace {

double sumOfTerms(const std::vector<double>& coefficients, const double* values, std::size_t count) {
    double sum = coefficients[0];
    for (std::size_t j = 0; j < count; ++j) sum += coefficients[j + 1] * values[j];
    return sum;
}

}  // namespace

double linearPrediction(const std::vector<double>& coefficients, const double* values) {
    return sumOfTerms(coefficients, values, coefficients.size() - 1);
}

double predictExactRow(const std::vector<double>& coefficients, const std::vector<double>& row) {
    if (coefficients.empty() || coefficients.size() != row.size() + 1) return std::numeric_limits<double>::quiet_NaN();
    return linearPrediction(coefficients, row.data());
}

double predictZeroPaddedRow(const std::vector<double>& coefficients, const std::vector<double>& row) {
    if (coefficients.empty()) return 0.0;
    return sumOfTerms(coefficients, row.data(), std::min(row.size(), coefficients.size() - 1));
}

}  // namespace matfit
