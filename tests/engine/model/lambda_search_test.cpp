#include <cmath>

#include <gtest/gtest.h>

#include "engine/model/lambda_search.h"
#include "engine/model/ridge_model.h"
#include "engine/numerics/linear_prediction.h"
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
        const FoldSplit split = splitFold(x, y, f, 5);
        EXPECT_EQ(split.testY, expectedTests[f]);
        EXPECT_EQ(split.trainX.size() + split.testX.size(), 12u);
        EXPECT_EQ(split.trainX.size(), split.trainY.size());
        EXPECT_EQ(split.testX, [&] {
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
    EXPECT_EQ(crossValidateLambda(x, targetsOf(x), 5, 1e-6, 10, 50), 1e-6);
    EXPECT_EQ(diag.output.back(), "[提示] 最优λ搜索完成：λ=1e-06 | 交叉验证MSE=1e+20");
    const std::vector<CvScore> scores = searchLambda(x, targetsOf(x), 5, 1e-6, 10, 50).scores;
    ASSERT_EQ(scores.size(), 51u);
    EXPECT_FALSE(scores[0].mse.has_value());
}

TEST(CrossValidateLambda, CandidatesSpanTheRangeEvenly) {
    test::DiagCapture diag;
    const Matrix x = column(10);
    const std::vector<CvScore> scores = searchLambda(x, targetsOf(x), 5, 1e-6, 10, 50).scores;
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

namespace matfit {
namespace {

/// Noisy recipes of three oxides and a property: no λ fits every fold perfectly.
void noisyRecipes(Matrix& x, std::vector<double>& y) {
    for (int i = 0; i < 23; ++i) {
        const double a = (i * 7) % 11, b = (i * 5) % 13 + 0.5, c = (i * 3) % 7;
        x.push_back({a, b, c});
        y.push_back(1.0 + 0.3 * a - 0.2 * b + 0.05 * c + ((i * 17) % 5 - 2) * 0.4);
    }
}

TEST(SearchLambda, FoldErrorsAndHeldOutPredictionsAreThoseOfSeparateFoldModels) {
    test::DiagCapture diag;
    Matrix x;
    std::vector<double> y;
    noisyRecipes(x, y);
    const LambdaSearch search = searchLambda(x, y, 5, 1e-6, 10.0, 50);
    ASSERT_EQ(search.scores.size(), 51u);
    EXPECT_EQ(search.lambda, crossValidateLambda(x, y, 5, 1e-6, 10.0, 50));
    ASSERT_EQ(search.heldOut.size(), y.size());
    for (const std::size_t c : {std::size_t{0}, std::size_t{17}, std::size_t{50}}) {
        const CvScore& score = search.scores[c];
        ASSERT_EQ(score.folds.size(), 5u);
        double sum = 0.0;
        for (int f = 0; f < 5; ++f) {
            // A fresh model per fold, as the search is defined.
            const auto [trainX, trainY, testX, testY] = splitFold(x, y, f, 5);
            const std::optional<RidgeFit> fit = fitRidge(trainX, trainY, score.lambda);
            ASSERT_TRUE(fit);
            std::vector<double> predicted;
            for (const auto& row : testX) predicted.push_back(predictExactRow(fit->model.coef, row));
            double squares = 0.0;
            for (std::size_t r = 0; r < testX.size(); ++r) squares += (predicted[r] - testY[r]) * (predicted[r] - testY[r]);
            ASSERT_TRUE(score.folds[f].has_value());
            EXPECT_NEAR(*score.folds[f], squares / testX.size(), 1e-9 * squares) << "candidate " << c << " fold " << f;
            sum += *score.folds[f];
            if (score.lambda != search.lambda) continue;
            const std::size_t first = static_cast<std::size_t>(f) * (y.size() / 5);
            for (std::size_t r = 0; r < testX.size(); ++r)
                EXPECT_NEAR(search.heldOut[first + r], predicted[r], 1e-9) << "sample " << first + r;
        }
        EXPECT_DOUBLE_EQ(*score.mse, sum / 5);
    }
}

TEST(LambdaOneSe, TakesTheLargestLambdaWithinOneStandardErrorOfTheBest) {
    // Fold errors 1…5 have a sample deviation of √2.5, so a standard error of √0.5.
    const double se = std::sqrt(0.5);
    const std::vector<CvScore> scores{
        {0.1, 3.2, {}, 0.3}, {0.2, 3.0, {}, se}, {0.3, 3.0 + se - 1e-12, {}, 0.1}, {0.4, 3.0 + se + 1e-9, {}, 0.1}, {0.5, {}, {}, {}},
    };
    EXPECT_EQ(lambdaOneSe(scores, 0.2), 0.3);
    EXPECT_EQ(lambdaOneSe(scores, 0.7), 0.7) << "a λ not among the scores stays";
}

TEST(SearchLambda, StandardErrorIsTheFoldErrorsSampleDeviationOverTheRootOfTheirCount) {
    test::DiagCapture diag;
    Matrix x;
    std::vector<double> y;
    noisyRecipes(x, y);
    for (const CvScore& score : searchLambda(x, y, 5, 1e-6, 10.0, 50).scores) {
        double mean = 0.0;
        for (const auto& f : score.folds) mean += *f / 5;
        double squares = 0.0;
        for (const auto& f : score.folds) squares += (*f - mean) * (*f - mean);
        ASSERT_TRUE(score.se.has_value());
        EXPECT_NEAR(*score.se, std::sqrt(squares / 4) / std::sqrt(5.0), 1e-12 * *score.se);
    }
}

}  // namespace
}  // namespace matfit
