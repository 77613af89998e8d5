/*
 * Undoes the standardisation of a fitted line: slopes are rescaled, and the constants left by
 * centring gather in the intercept.
 */
#include "engine/model/coefficient_units.h"

namespace matfit {

std::vector<double> dataUnitCoefficients(const std::vector<double>& beta, const std::vector<double>& xMean,
                                         const std::vector<double>& xStd, double yMean, double yStd) {
    const std::size_t p = xStd.size();
    if (beta.size() != p + 1 || xMean.size() != p) return {};
    std::vector<double> coefficients(p + 1);
    double shift = 0.0;
    for (std::size_t j = 1; j <= p; ++j) {
        // With β = {0, 0.5}, x̄ = 10, σx = 2, ȳ = 3, σy = 4: slope 1, shift 2.5, intercept −7.
        coefficients[j] = (yStd * beta[j]) / xStd[j - 1];
        shift += (beta[j] * xMean[j - 1]) / xStd[j - 1];
    }
    coefficients[0] = yMean + beta[0] * yStd - shift * yStd;
    return coefficients;
}

}  // namespace matfit
