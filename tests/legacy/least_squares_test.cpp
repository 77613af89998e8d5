#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "legacy/least_squares.h"
#include "legacy/line_fit.h"
#include "legacy_test_support.h"

namespace matfit {
namespace {

using Lines = std::vector<std::string>;

TEST(LeastSquares, RefusesAsManyRowsAsColumns) {
    test::CapturedLog log;
    std::vector<double> coefficients{9.0};
    double r2 = 9.0;
    double mse = 9.0;
    EXPECT_FALSE(solveLeastSquares({{1, 2}, {3, 5}}, {1, 2}, coefficients, r2, mse, log.sink()));
    EXPECT_EQ(log.lines, (Lines{"多元拟合失败：数据组数(2) < 自变量数+1(3)"}));
    EXPECT_TRUE(coefficients.empty());
    EXPECT_EQ(r2, 0.0);
    EXPECT_EQ(mse, 0.0);
}

TEST(LeastSquares, PassesThroughEveryPointWithOneRowMoreThanColumns) {
    test::CapturedLog log;
    std::vector<double> coefficients;
    double r2 = 0.0;
    double mse = 0.0;
    // y = 1 + 2a − 3b
    ASSERT_TRUE(solveLeastSquares({{1, 0}, {0, 1}, {2, 3}}, {3, -2, -4}, coefficients, r2, mse, log.sink()));
    ASSERT_EQ(coefficients.size(), 3u);
    EXPECT_NEAR(coefficients[0], 1.0, 1e-9);
    EXPECT_NEAR(coefficients[1], 2.0, 1e-9);
    EXPECT_NEAR(coefficients[2], -3.0, 1e-9);
    EXPECT_NEAR(r2, 1.0, 1e-12);
    EXPECT_NEAR(mse, 0.0, 1e-12);
    EXPECT_EQ(log.lines, (Lines{"多元线性拟合完成：R²=1.000000，MSE=0.00000000"}));
}

TEST(LeastSquares, AgreesWithTheStraightLineForOneColumn) {
    const std::vector<double> x{1, 2, 3, 4, 5};
    const std::vector<double> y{2.2, 2.8, 3.6, 4.5, 5.1};
    double slope = 0.0;
    double intercept = 0.0;
    double lineR2 = 0.0;
    ASSERT_TRUE(fitLine(x, y, slope, intercept, lineR2));

    test::CapturedLog log;
    std::vector<double> coefficients;
    double r2 = 0.0;
    double mse = 0.0;
    ASSERT_TRUE(solveLeastSquares({{1}, {2}, {3}, {4}, {5}}, y, coefficients, r2, mse, log.sink()));
    EXPECT_NEAR(coefficients[0], intercept, 1e-12);
    EXPECT_NEAR(coefficients[1], slope, 1e-12);
    EXPECT_NEAR(r2, lineR2, 1e-12);
    EXPECT_NEAR(mse, 0.027 / 5, 1e-12);
    EXPECT_EQ(log.lines, (Lines{"多元线性拟合完成：R²=0.995223，MSE=0.00540000"}));
}

TEST(LeastSquares, ReportsWhyItCannotSolve) {
    struct Case {
        const char* what;
        Matrix x;
        std::vector<double> y;
        std::string line;
    };
    const Case cases[] = {
        {"a column of zeros", {{1, 0}, {2, 0}, {4, 0}, {5, 0}}, {1, 2, 3, 5}, "多元拟合失败：矩阵奇异，可能存在多重共线性"},
        {"collinear columns", {{1, 2}, {2, 4}, {3, 6}, {5, 10}}, {1, 2, 3, 5}, "多元拟合失败：矩阵奇异，可能存在多重共线性"},
        {"too few targets", {{1}, {2}, {3}}, {1, 2}, "多元拟合失败：性质值数量与数据组数不匹配"},
        {"constant property", {{1}, {2}, {3}}, {4, 4, 4}, "多元拟合失败：性质值无波动（ssTot=0）"},
    };
    for (const Case& c : cases) {
        test::CapturedLog log;
        std::vector<double> coefficients;
        double r2 = 0.0;
        double mse = 0.0;
        EXPECT_FALSE(solveLeastSquares(c.x, c.y, coefficients, r2, mse, log.sink())) << c.what;
        EXPECT_EQ(log.lines, Lines{c.line}) << c.what;
        EXPECT_TRUE(coefficients.empty()) << c.what;
    }
}

}  // namespace
}  // namespace matfit
