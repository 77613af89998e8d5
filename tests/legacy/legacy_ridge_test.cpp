/*
 * Checks the ridge regression of the legacy tools: scaling the columns, solving for one penalty λ,
 * and choosing λ by cross-validation that leaves out one row at a time. The solver is compared
 * with a small system worked by hand and with the plain least-squares fit. The search tests go
 * through a helper that scales first, because the search takes both the raw and the scaled rows.
 * Messages and event runs land in a CapturedLog, and the exact lines are part of what is checked.
 */
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "legacy/least_squares.h"
#include "legacy/legacy_ridge.h"
#include "legacy_test_support.h"
#include "support/log_lines.h"

namespace matfit {
namespace {

using Lines = std::vector<std::string>;

TEST(LegacyRidge, StandardizeColumnsUsesSampleDeviationsAndKeepsConstantColumnsAtOne) {
    // The first column has squared distances 1 + 0 + 1 = 2, divided by n - 1 = 2, so its deviation
    // is 1. The constant column has no spread; its deviation is stored as 1, so the scaling
    // divides by 1 and leaves zeros.
    Matrix rows{{1, 5}, {2, 5}, {3, 5}};
    std::vector<double> means;
    std::vector<double> deviations;
    standardizeColumns(rows, means, deviations);
    EXPECT_EQ(means, (std::vector<double>{2, 5}));
    EXPECT_EQ(deviations, (std::vector<double>{1, 1}));
    EXPECT_EQ(rows, (Matrix{{-1, 0}, {0, 0}, {1, 0}}));

    // Two rows tell the divisors apart: (1 + 1) / (n - 1) = 2 gives √2, while dividing by n would
    // give 1.
    Matrix two{{1}, {3}};
    standardizeColumns(two, means, deviations);
    EXPECT_DOUBLE_EQ(deviations[0], std::sqrt(2.0));
    EXPECT_DOUBLE_EQ(two[1][0], 1.0 / std::sqrt(2.0));

    // A single row makes n - 1 zero, so the deviations fall back to 1 as for a constant column.
    Matrix one{{4, 7}};
    standardizeColumns(one, means, deviations);
    EXPECT_EQ(deviations, (std::vector<double>{1, 1}));
    EXPECT_EQ(one, (Matrix{{0, 0}}));
}

TEST(LegacyRidge, SolveRidgePenalisesTheSlopesButNotTheIntercept) {
    test::CapturedLog log;
    std::vector<double> coefficients;
    double r2 = 0.0;
    double mse = 0.0;
    // AᵀA = [[3, 0], [0, 2]] and Aᵀy = [6, 2]; λ = 1 makes the slope 2/3 instead of 1.
    ASSERT_TRUE(solveRidge({{-1}, {0}, {1}}, {1, 2, 3}, coefficients, r2, mse, 1.0, log.sink()));
    ASSERT_EQ(coefficients.size(), 2u);
    // The intercept is 6 / 3 = 2; with λ added to its diagonal entry too it would be 6 / 4 = 1.5.
    EXPECT_NEAR(coefficients[0], 2.0, 1e-12);
    EXPECT_NEAR(coefficients[1], 2.0 / 3.0, 1e-12);
    // The predictions are 4/3, 2 and 8/3, so the squared residuals sum to 2/9 against a total of
    // 2. The MSE divides by the three rows: 2/9 / 3 = 2/27.
    EXPECT_NEAR(r2, 1.0 - 1.0 / 9.0, 1e-12);
    EXPECT_NEAR(mse, 2.0 / 27.0, 1e-12);
    EXPECT_TRUE(log.lines.empty());
}

TEST(LegacyRidge, SolveRidgeWithoutPenaltyAgreesWithLeastSquares) {
    const Matrix x{{1, 0.5}, {2, 0.1}, {3, 0.7}, {4, 0.2}, {6, 0.9}};
    const std::vector<double> y{1.1, 2.3, 2.8, 4.4, 5.9};
    test::CapturedLog log;
    std::vector<double> ridge;
    std::vector<double> plain;
    double r2 = 0.0;
    double mse = 0.0;
    double plainR2 = 0.0;
    double plainMse = 0.0;
    // With λ = 0 nothing is added to the diagonal, so both solvers face the same problem and may
    // differ only by rounding.
    ASSERT_TRUE(solveRidge(x, y, ridge, r2, mse, 0.0, log.sink()));
    ASSERT_TRUE(solveLeastSquares(x, y, plain, plainR2, plainMse, log.sink()));
    for (std::size_t j = 0; j < plain.size(); ++j) EXPECT_NEAR(ridge[j], plain[j], 1e-10) << j;
    EXPECT_NEAR(r2, plainR2, 1e-12);
    EXPECT_NEAR(mse, plainMse, 1e-12);
}

TEST(LegacyRidge, SolveRidgeKeepsAConstantColumnAtExactlyZero) {
    test::CapturedLog log;
    std::vector<double> coefficients;
    double r2 = 0.0;
    double mse = 0.0;
    // The second column is all zeros, which is what standardizeColumns makes of a constant one.
    // Only λ on its diagonal entry keeps the system solvable, and its slope is 0 / 0.001 = 0. It
    // sits at index 2 because the intercept comes first.
    ASSERT_TRUE(solveRidge({{-1, 0}, {0, 0}, {1, 0}, {2, 0}}, {1, 2, 2, 4}, coefficients, r2, mse, 0.001, log.sink()));
    EXPECT_EQ(coefficients[2], 0.0);
}

TEST(LegacyRidge, SolveRidgeReportsCountsAndSingularSystemsButNotAConstantProperty) {
    struct Case {
        const char* what;
        Matrix x;
        std::vector<double> y;
        double lambda;
        const char* separator;
        Lines lines;
    };
    // A fit needs more rows than columns: two rows of two columns give 2 < 3. A zero column still
    // counts as singular at λ = 2.5e-11, and the λ in that message follows the sink's decimal
    // separator. A constant property fails without a line.
    const Case cases[] = {
        {"as many rows as columns", {{1, 2}, {3, 5}}, {1, 2}, 1.0, ".", {"岭回归失败：数据组数(2) < 自变量数+1(3)"}},
        {"too few targets", {{1}, {2}, {3}}, {1, 2}, 1.0, ".", {"岭回归失败：数据组数(3) < 自变量数+1(2)"}},
        {"zero column without penalty", {{1, 0}, {2, 0}, {3, 0}}, {1, 2, 4}, 0.0, ".", {"岭回归失败：矩阵奇异（λ=0）"}},
        {"zero column, tiny λ", {{1, 0}, {2, 0}, {3, 0}}, {1, 2, 4}, 2.5e-11, ",", {"岭回归失败：矩阵奇异（λ=2,5E-11）"}},
        {"constant property", {{1}, {2}, {3}}, {4, 4, 4}, 1.0, ".", {}},
    };
    for (const Case& c : cases) {
        test::CapturedLog log;
        std::vector<double> coefficients;
        double r2 = 0.0;
        double mse = 0.0;
        EXPECT_FALSE(solveRidge(c.x, c.y, coefficients, r2, mse, c.lambda, log.sink(c.separator))) << c.what;
        EXPECT_EQ(log.lines, c.lines) << c.what;
        EXPECT_TRUE(coefficients.empty()) << c.what;
    }
}

/// Standardises `x` and runs the search on it.
double search(const Matrix& x, const std::vector<double>& y, double& bestMse, test::CapturedLog& log) {
    // standardizeColumns rewrites its argument in place, so it gets a copy and the raw `x` stays
    // available for the search.
    Matrix xs = x;
    std::vector<double> means;
    std::vector<double> deviations;
    standardizeColumns(xs, means, deviations);
    return searchRidgeLambda(xs, x, means, deviations, y, bestMse, log.sink());
}

TEST(LegacyRidge, SearchLogsOneLinePerLambdaAndLetsTheWindowRunAfterEach) {
    test::CapturedLog log;
    double bestMse = 0.0;
    const double lambda =
        search({{1, 3}, {2, 1}, {3, 4}, {4, 1}, {5, 5}, {6, 9}}, {2.1, 3.9, 6.2, 8.1, 9.8, 12.3}, bestMse, log);

    // One heading, fourteen λ lines and one closing line; this is why the λ lines below start at
    // index 1.
    ASSERT_EQ(log.lines.size(), 16u);
    EXPECT_EQ(log.windowRuns, 14);
    EXPECT_EQ(log.lines.front(), "=== 交叉验证λ值及对应MSE ===");
    const char* lambdaTexts[] = {"0.00100000", "0.01000000", "0.10000000", "0.50000000", "1.00000000",
                                 "2.00000000", "3.00000000", "4.00000000", "5.00000000", "6.00000000",
                                 "7.00000000", "8.00000000", "9.00000000", "10.00000000"};
    for (std::size_t i = 0; i < 14; ++i) {
        // With position 0, rfind can match only at the start of the line, so this is a prefix
        // test.
        EXPECT_EQ(log.lines[i + 1].rfind("λ=" + std::string(lambdaTexts[i]) + " → 交叉验证MSE=", 0), 0u)
            << log.lines[i + 1];
    }
    // The chosen λ is the one whose line shows the lowest MSE.
    std::size_t best = 0;
    double lowest = 0.0;
    for (std::size_t i = 0; i < 14; ++i) {
        const double mse = std::stod(log.lines[i + 1].substr(log.lines[i + 1].rfind('=') + 1));
        if (i == 0 || mse < lowest) {
            best = i;
            lowest = mse;
        }
    }
    EXPECT_EQ(lambda, RECIPE_RIDGE_LAMBDAS[best]);
    // The logged MSE is rounded to eight decimals, so the parsed value can't match more closely.
    EXPECT_NEAR(bestMse, lowest, 1e-8);
    EXPECT_GT(bestMse, 0.0);
}

TEST(LegacyRidge, SearchKeepsTheFirstLambdaWhenEveryTrainingFitFails) {
    // Three rows of two columns: every held-out training set has too few rows.
    test::CapturedLog log;
    double bestMse = -1.0;
    // The start value of -1 shows that the search sets bestMse itself. Each λ scores 0, and no
    // later 0 is lower than the first, so 0.001 stays.
    EXPECT_EQ(search({{1, 2}, {2, 1}, {4, 3}}, {1, 2, 4}, bestMse, log), 0.001);
    EXPECT_EQ(bestMse, 0.0);
    // Each λ logs three failures, one per held-out row, and its result line: 1 + 14 × 4 + 1 = 58.
    ASSERT_EQ(log.lines.size(), 1u + 14u * 4u + 1u);
    EXPECT_EQ(test::lineStartingWith(log.lines, "岭回归失败："), "岭回归失败：数据组数(2) < 自变量数+1(3)");
    EXPECT_EQ(test::lineStartingWith(log.lines, "λ=0.00100000 "), "λ=0.00100000 → 交叉验证MSE=0.00000000");
    EXPECT_EQ(log.lines.back(), "最优λ值：0.001 → 最优交叉验证MSE=0.00000000");
}

TEST(LegacyRidge, SearchWithAConstantPropertyScoresZeroWithoutSolverMessages) {
    test::CapturedLog log;
    double bestMse = -1.0;
    // Whichever row is left out, the training targets are all 7, so each fit fails without a
    // message and the log keeps its usual 16 lines.
    EXPECT_EQ(search({{1}, {2}, {3}, {5}}, {7, 7, 7, 7}, bestMse, log), 0.001);
    ASSERT_EQ(log.lines.size(), 16u);
    EXPECT_EQ(test::lineStartingWith(log.lines, "λ=10.00000000 "), "λ=10.00000000 → 交叉验证MSE=0.00000000");
    EXPECT_EQ(log.lines.back(), "最优λ值：0.001 → 最优交叉验证MSE=0.00000000");
}

TEST(LegacyRidge, SearchWithOneRowReturnsTheDefaultSilently) {
    test::CapturedLog log;
    double bestMse = -1.0;
    EXPECT_EQ(search({{1, 2}}, {3}, bestMse, log), 0.1);
    EXPECT_EQ(bestMse, 0.0);
    EXPECT_TRUE(log.lines.empty());
    EXPECT_EQ(log.windowRuns, 0);
}

}  // namespace
}  // namespace matfit
