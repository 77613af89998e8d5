/*
 * Fits the line from sums centred on the means and copies the results out only after both
 * variation checks have passed.
 */
#include "legacy/line_fit.h"

#include <cmath>
#include <numeric>

#include "engine/model/r_squared.h"

namespace matfit {

bool fitLine(const std::vector<double>& x, const std::vector<double>& y, double& slope, double& intercept, double& r2) {
    // Sums of squares (Sxx, SStot), not deviations: below it the values do not vary.
    constexpr double kFlat = 1e-8;
    const std::size_t n = x.size();
    if (n < 2 || y.size() != n) return false;
    const double meanX = std::accumulate(x.begin(), x.end(), 0.0) / static_cast<double>(n);
    const double meanY = std::accumulate(y.begin(), y.end(), 0.0) / static_cast<double>(n);
    double sxy = 0.0;
    double sxx = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        sxy += (x[i] - meanX) * (y[i] - meanY);
        sxx += (x[i] - meanX) * (x[i] - meanX);
    }
    // Sxx is the divisor of the slope; points that share one x do not determine a line.
    if (std::fabs(sxx) < kFlat) return false;
    const double a = sxy / sxx;
    // This puts the line through the point of means. For x = 1, 2, 3 and y = 2, 4, 9 the means are
    // 2 and 5, Sxy = 7 and Sxx = 2, so a = 3.5 and b = -2.
    const double b = meanY - a * meanX;
    double ssRes = 0.0;
    double ssTot = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const double residual = y[i] - (a * x[i] + b);
        ssRes += residual * residual;
        ssTot += (y[i] - meanY) * (y[i] - meanY);
    }
    if (std::fabs(ssTot) < kFlat) return false;
    slope = a;
    intercept = b;
    r2 = rSquared(ssRes, ssTot);
    return true;
}

}  // namespace matfit
