#include <gtest/gtest.h>

#include "engine/lambda_search.h"
#include "support/diag_capture.h"

namespace matfit {
namespace {

Matrix column(int n) {
    Matrix x;
    for (int i = 0; i < n; ++i) x.push_back({static_cast<double>(i)});
    return x;
}

std::vector<double> targetsOf(const Matrix& x) {
    std::vector<double> y;
    for (const auto& row : x) y.push_back(row[0]);
    return y;
}

TEST(SplitFold, BlocksInFileOrderWithTheRemainderInTheLastFold) {
    const Matrix x = column(12);
    const std::vector<double> y = targetsOf(x);
    const std::vector<std::vector<double>> expectedTests = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {8, 9, 10, 11}};
    for (int f = 0; f < 5; ++f) {
        Matrix trainX, testX;
        std::vector<double> trainY, testY;
        splitFold(x, y, f, 5, trainX, trainY, testX, testY);
        EXPECT_EQ(testY, expectedTests[f]);
        EXPECT_EQ(trainX.size() + testX.size(), 12u);
        EXPECT_EQ(testX, [&] {
            Matrix rows;
            for (double v : expectedTests[f]) rows.push_back({v});
            return rows;
        }());
    }
}

TEST(CrossValidateLambda, InvalidParametersGiveTheFallback) {
    const Matrix x = column(10);
    const std::vector<double> y = targetsOf(x);
    struct Case {
        Matrix x;
        std::vector<double> y;
        int k;
        double lo, hi;
        int steps;
    };
    const Case cases[] = {
        {x, y, 1, 1e-6, 10, 50}, {x, y, 5, 1e-6, 10, 4}, {x, y, 5, 1, 1, 50}, {{}, y, 5, 1e-6, 10, 50},
        {x, {}, 5, 1e-6, 10, 50},
    };
    for (const Case& c : cases) {
        test::DiagCapture diag;
        EXPECT_EQ(crossValidateLambda(c.x, c.y, c.k, c.lo, c.hi, c.steps), 0.1);
        EXPECT_EQ(diag.error, std::vector<std::string>{"[警告] 交叉验证参数无效，使用默认λ=0.1"});
    }
}

TEST(CrossValidateLambda, TooFewSamplesForTheFoldsGivesTheLowerEnd) {
    test::DiagCapture diag;
    const Matrix x = column(4);
    std::vector<CvScore> scores;
    EXPECT_EQ(crossValidateLambda(x, targetsOf(x), 5, 1e-6, 10, 50, &scores), 1e-6);
    EXPECT_EQ(diag.output.back(), "[提示] 最优λ搜索完成：λ=1e-06 | 交叉验证MSE=1e+20");
    ASSERT_EQ(scores.size(), 51u);
    EXPECT_FALSE(scores[0].mse.has_value());
}

TEST(CrossValidateLambda, CandidatesSpanTheRangeEvenly) {
    test::DiagCapture diag;
    const Matrix x = column(10);
    std::vector<CvScore> scores;
    crossValidateLambda(x, targetsOf(x), 5, 1e-6, 10, 50, &scores);
    ASSERT_EQ(scores.size(), 51u);
    EXPECT_EQ(scores[0].lambda, 1e-6);
    EXPECT_DOUBLE_EQ(scores[1].lambda, 0.20000098);
    EXPECT_DOUBLE_EQ(scores[2].lambda, 0.40000096);
    EXPECT_EQ(scores[50].lambda, 50 * ((10 - 1e-6) / 50) + 1e-6);
    for (const auto& s : scores) EXPECT_TRUE(s.mse.has_value());
}

TEST(CrossValidateLambda, PicksTheLowestErrorAndKeepsTheSmallerLambdaOnTies) {
    test::DiagCapture diag;
    // An exact line: the smallest penalty predicts the held-out folds best.
    const Matrix x = column(20);
    EXPECT_EQ(crossValidateLambda(x, targetsOf(x), 5, 1e-6, 10, 50), 1e-6);
    // Constant targets: every candidate predicts them exactly, so all errors tie.
    EXPECT_EQ(crossValidateLambda(x, std::vector<double>(20, 3.0), 5, 0.5, 10, 50), 0.5);
    // Noisy targets around a weak trend prefer a larger penalty than the smallest.
    const std::vector<double> noisy{5, -3, 4, -6, 2, 7, -5, 3, -4, 6, -2, 5, -7, 4, -3, 6, -5, 2, -4, 8};
    EXPECT_GT(crossValidateLambda(x, noisy, 5, 1e-6, 10, 50), 1e-6);
}

}  // namespace
}  // namespace matfit
