#pragma once
// Ordinary least-squares straight line y = slope·x + intercept.
#include <vector>

namespace matfit {

/// Fits the line and its R². False, with the outputs untouched, when there are fewer
/// than two points, y is not as long as x, x is constant (Sxx below 1e-8) or y is
/// constant (SStot below 1e-8).
bool fitLine(const std::vector<double>& x, const std::vector<double>& y, double& slope, double& intercept, double& r2);

}  // namespace matfit
