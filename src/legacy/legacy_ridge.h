#pragma once
// The window's older ridge regression: columns standardised with sample deviations, λ
// chosen from a fixed list by leave-one-out validation, Gauss–Jordan solve with an
// unpenalised intercept.
#include <array>
#include <vector>

#include "engine/numerics/matrix.h"
#include "legacy/legacy_log.h"

namespace matfit {

/// The λ candidates, tried in this order.
inline constexpr std::array<double, 14> RECIPE_RIDGE_LAMBDAS{0.001, 0.01, 0.1, 0.5, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};

/// Standardises every column of `rows` in place with its mean and sample deviation
/// (divisor n − 1; 1 for fewer than two rows or a deviation below kDeviationFloor, so a
/// constant column becomes zeros). p is the length of the first row; all rows are that long.
void standardizeColumns(Matrix& rows, std::vector<double>& means, std::vector<double>& deviations);

/// Ridge fit y = c0 + Σ c[j+1]·row[j] with λ added to the diagonal of every coefficient
/// but the intercept. On success `coefficients` holds p + 1 values and nothing is logged.
/// False when p >= n or y does not have n values, or a pivot falls below 1e-10 (both
/// logged), or y is constant (not logged).
bool solveRidge(const Matrix& rows, const std::vector<double>& y, std::vector<double>& coefficients, double& r2,
                double& mse, double lambda, const LegacyLog& log);

/// Leave-one-out search over RECIPE_RIDGE_LAMBDAS on the standardised rows `xs`; held-out
/// rows are taken from the raw rows `x` and standardised with `means` and `deviations`;
/// `x` and `y` hold one entry per row of `xs`.
/// Logs one line per λ (letting the window run after each) and the best one; the first
/// λ with the strictly lowest MSE wins. Fewer than two rows: returns 0.1 with a best
/// MSE of 0 and logs nothing.
double searchRidgeLambda(const Matrix& xs, const Matrix& x, const std::vector<double>& means,
                         const std::vector<double>& deviations, const std::vector<double>& y, double& bestMse,
                         const LegacyLog& log);

}  // namespace matfit
