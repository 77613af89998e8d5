// Prediction services of the model object.
#include <limits>

#include "engine/numerics/deviation_floor.h"
#include "engine/numerics/linear_prediction.h"
#include "engine/model/ridge_reg.h"

namespace matfit {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

}  // namespace

double RidgeReg::predict(const std::vector<double>& sample) const {
    if (coef_std.empty() || sample.size() != coef_std.size() - 1 || !standardized) return kNaN;
    std::vector<double> z = sample;
    for (std::size_t j = 0; j < z.size(); ++j) {
        if (j < x_mean.size() && j < x_std.size() && !(x_std[j] < kDeviationFloor)) {
            z[j] = (sample[j] - x_mean[j]) / x_std[j];
        }
    }
    return linearPrediction(coef_std, z.data()) * y_std + y_mean;
}

std::vector<double> RidgeReg::predictRows(const Matrix& rows) const {
    std::vector<double> result;
    result.reserve(rows.size());
    for (const auto& row : rows) result.push_back(predict(row));
    return result;
}

double RidgeReg::predictArray(const double* values, int count) const {
    if (values == nullptr || count < 0 || coef_std.size() != static_cast<std::size_t>(count) + 1) return kNaN;
    return predict(std::vector<double>(values, values + count));
}

double RidgeReg::predictWithCoef(const std::vector<double>& sample) const { return predictExactRow(coef, sample); }

std::vector<double> RidgeReg::predictRowsWithCoef(const Matrix& rows) const {
    std::vector<double> result;
    result.reserve(rows.size());
    for (const auto& row : rows) result.push_back(predictWithCoef(row));
    return result;
}

std::pair<double, double> RidgeReg::predictionInterval(double centre, double confidence) const {
    const double z = confidence == 0.95 ? 1.96 : 1.645;
    return {centre - z * rmse, centre + z * rmse};
}

}  // namespace matfit
