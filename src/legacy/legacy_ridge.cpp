/*
 * Ridge regression in steps that run in order: standardizeColumns puts the columns on one scale so
 * that a single λ weighs on them alike, searchRidgeLambda compares the candidates through
 * leaveOneOutMse, and solveRidge makes the final fit. solveRidge is also the inner solver of the
 * search, called once per candidate and held-out row. Means and deviations are computed once from
 * all rows and shared by the whole search.
 */
#include "legacy/legacy_ridge.h"

#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include "engine/model/r_squared.h"
#include "engine/numerics/deviation_floor.h"
#include "engine/text/float_text.h"
#include "engine/numerics/linear_prediction.h"
#include "engine/text/number_text.h"
#include "legacy/normal_equations.h"

namespace matfit {
namespace {

// Returned when there are too few rows to validate, and kept when no candidate reaches an MSE
// below the starting maximum, for instance when all are NaN.
constexpr double kDefaultLambda = 0.1;

/// Leave-one-out MSE of one λ; 0 when no held-out sample could be predicted.
double leaveOneOutMse(const Matrix& xs, const Matrix& x, const std::vector<double>& means,
                      const std::vector<double>& deviations, const std::vector<double>& y, double lambda,
                      const LegacyLog& log) {
    const std::size_t n = xs.size();
    double squaredErrors = 0.0;
    std::size_t predicted = 0;
    for (std::size_t held = 0; held < n; ++held) {
        Matrix trainRows;
        std::vector<double> trainY;
        for (std::size_t i = 0; i < n; ++i) {
            if (i == held) continue;
            trainRows.push_back(xs[i]);
            trainY.push_back(y[i]);
        }
        std::vector<double> coefficients;
        double r2 = 0.0;
        double mse = 0.0;
        // A fold that cannot be solved is left out of both the sum and the count, so the mean
        // covers only the predicted samples.
        if (!solveRidge(trainRows, trainY, coefficients, r2, mse, lambda, log)) continue;

        std::vector<double> standardized(means.size());
        for (std::size_t j = 0; j < means.size(); ++j) {
            // The held-out row needs the same scaling as the training rows, or the coefficients
            // would not apply to it.
            standardized[j] = (x[held][j] - means[j]) / deviations[j];
        }
        const double error = y[held] - predictZeroPaddedRow(coefficients, standardized);
        squaredErrors += error * error;
        ++predicted;
    }
    return predicted == 0 ? 0.0 : squaredErrors / static_cast<double>(predicted);
}

}  // namespace

void standardizeColumns(Matrix& rows, std::vector<double>& means, std::vector<double>& deviations) {
    const std::size_t n = rows.size();
    const std::size_t p = featureCount(rows);
    means.assign(p, 0.0);
    deviations.assign(p, 1.0);
    for (std::size_t j = 0; j < p; ++j) {
        for (const auto& row : rows) means[j] += row[j];
        means[j] /= static_cast<double>(n);
        if (n >= 2) {
            double squares = 0.0;
            for (const auto& row : rows) squares += (row[j] - means[j]) * (row[j] - means[j]);
            // The values 2, 4, 6 have mean 4 and squares summing to 8; 8 / 2 gives a deviation of
            // 2, and the column becomes -1, 0, 1.
            deviations[j] = std::sqrt(squares / static_cast<double>(n - 1));
        }
        // Besides protecting the next line, this lets callers divide by the deviations again
        // without a zero check.
        if (deviations[j] < kDeviationFloor) deviations[j] = 1.0;
        for (auto& row : rows) row[j] = (row[j] - means[j]) / deviations[j];
    }
}

bool solveRidge(const Matrix& rows, const std::vector<double>& y, std::vector<double>& coefficients, double& r2,
                double& mse, double lambda, const LegacyLog& log) {
    constexpr double kSingular = 1e-10;
    coefficients.clear();
    r2 = 0.0;
    mse = 0.0;
    const std::size_t n = rows.size();
    const std::size_t p = featureCount(rows);
    const std::size_t u = p + 1;
    if (p >= n || y.size() != n) {
        log.write("岭回归失败：数据组数(" + std::to_string(n) + ") < 自变量数+1(" + std::to_string(u) + ")");
        return false;
    }

    Matrix m = augmentedNormalSystem(rows, p, y);
    // Starting at 1 leaves the intercept unpenalised. A constant column, all zeros after
    // standardising, gets λ as its pivot instead of 0, so it stays solvable and its coefficient is
    // 0.
    for (std::size_t j = 1; j < u; ++j) m[j][j] += lambda;
    // Gauss–Jordan elimination: O(u³).
    for (std::size_t k = 0; k < u; ++k) {
        pivotRowIntoPlace(m, k);
        const double pivot = m[k][k];
        if (std::fabs(pivot) < kSingular) {
            log.write("岭回归失败：矩阵奇异（λ=" + floatToStr(lambda, log.decimalSeparator) + "）");
            return false;
        }
        for (std::size_t c = k; c <= u; ++c) m[k][c] /= pivot;
        for (std::size_t r = 0; r < u; ++r) {
            const double f = m[r][k];
            // The pivot row must not be subtracted from itself. Clearing the other rows both above
            // and below the pivot leaves the solution directly in the last column, with no back
            // substitution.
            if (r == k || std::fabs(f) <= kSingular) continue;
            for (std::size_t c = k; c <= u; ++c) m[r][c] -= f * m[k][c];
        }
    }
    std::vector<double> solution(u);
    for (std::size_t r = 0; r < u; ++r) solution[r] = m[r][u];

    const ResidualSums sums = residualSums(rows, y, solution);
    // A fold can get here although the full data varies: with y = 5, 5, 7, holding out the 7
    // leaves a constant target, and the search skips that fold quietly.
    if (std::fabs(sums.ssTot) < kSingular) return false;
    coefficients = std::move(solution);
    r2 = rSquared(sums.ssRes, sums.ssTot);
    mse = sums.ssRes / static_cast<double>(n);
    return true;
}

double searchRidgeLambda(const Matrix& xs, const Matrix& x, const std::vector<double>& means,
                         const std::vector<double>& deviations, const std::vector<double>& y, double& bestMse,
                         const LegacyLog& log) {
    if (xs.size() <= 1) {
        bestMse = 0.0;
        return kDefaultLambda;
    }
    bestMse = std::numeric_limits<double>::max();
    double bestLambda = kDefaultLambda;
    log.write("=== 交叉验证λ值及对应MSE ===");
    for (const double lambda : RECIPE_RIDGE_LAMBDAS) {
        const double mse = leaveOneOutMse(xs, x, means, deviations, y, lambda, log);
        log.write("λ=" + formatFixed(lambda, 8) + " → 交叉验证MSE=" + formatFixed(mse, 8));
        // Called after the line is logged, so the window can show it. Events handled here may
        // change the window's data, so the references passed in must not point to it;
        // runMultiFitRidge passes its own locals.
        log.letWindowRun();
        // Strictly lower only: ties keep the earlier λ and NaN never wins.
        if (mse < bestMse) {
            bestMse = mse;
            bestLambda = lambda;
        }
    }
    log.write("最优λ值：" + formatFixed(bestLambda, 3) + " → 最优交叉验证MSE=" + formatFixed(bestMse, 8));
    return bestLambda;
}

}  // namespace matfit
