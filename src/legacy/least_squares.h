#pragma once
// Multi-variable ordinary least squares with intercept through the normal equations.
#include <vector>

#include "engine/numerics/matrix.h"
#include "legacy/legacy_log.h"

namespace matfit {

/// Fits y = c0 + Σ c[j+1]·x[j] over the rows of `x` (all as long as the first one).
/// On success `coefficients` holds p + 1 values, intercept first, and the success line
/// "多元线性拟合完成：…" is logged. False, with its reason logged, when there are not more
/// rows than columns, y does not have one value per row, a pivot falls below 1e-10 or
/// y is constant; the coefficients are then empty and R², MSE 0.
bool solveLeastSquares(const Matrix& x, const std::vector<double>& y, std::vector<double>& coefficients, double& r2,
                       double& mse, const LegacyLog& log);

}  // namespace matfit
