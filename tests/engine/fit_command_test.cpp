#include <limits>
#include <stdexcept>

#include <gtest/gtest.h>

#include "engine/fit_command.h"
#include "test_support.h"

namespace matfit {
namespace {

TEST(FillPredictions, AppliesInterceptAndSlopesToEveryRow) {
    std::vector<PredictionPair> out{{9, 9}};
    fillPredictions({1, 2}, Matrix{{1, 2}, {3, 4}}, {0.5, 1, -1}, out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].trueValue, 1);
    EXPECT_EQ(out[0].predictedValue, -0.5);
    EXPECT_EQ(out[1].predictedValue, -0.5);
}

TEST(FillPredictions, NeverReadsWhatDoesNotExist) {
    std::vector<PredictionPair> out;
    fillPredictions({1, 2}, Matrix{{1, 2}, {3}}, {1, 1, 1}, out);  // short row: missing value counts as 0
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[1].predictedValue, 4);
    fillPredictions({1}, Matrix{{1}, {2}}, {1, 1}, out);  // rows without a target are left out
    EXPECT_EQ(out.size(), 1u);
    fillPredictions({1}, Matrix{{1}}, {}, out);  // no model
    EXPECT_TRUE(out.empty());
    fillPredictions({1}, Matrix{}, {1}, out);
    EXPECT_TRUE(out.empty());
}

struct Session {
    RidgeReg model;
    Matrix featureRows;
    std::vector<double> targets;
    std::vector<PredictionPair> predictions;
    std::vector<std::string> log;

    explicit Session(const Matrix& raw, std::vector<double> y) : targets(std::move(y)) {
        model.X_data = raw;
        model.feature_names.resize(raw.front().size(), "x");
        featureRows = raw;
    }
    FitOutcome fit(int startCol) {
        return fitFromStartColumn(model, startCol, featureRows, targets, predictions,
                                  [this](const std::string& line) { log.push_back(line); });
    }
};

Session linearSession(int columns, int rows) {
    Matrix raw;
    std::vector<double> y;
    for (int i = 0; i < rows; ++i) {
        std::vector<double> row;
        double target = 1.0;
        for (int j = 0; j < columns; ++j) {
            row.push_back(((i * (j + 3)) % 11) + 0.5 * j);
            target += (j + 1) * row.back();
        }
        raw.push_back(row);
        y.push_back(target);
    }
    return Session(raw, y);
}

TEST(FitFromStartColumn, LogsTheStepsAndRebuildsThePredictions) {
    test::DiagCapture diag;
    Session session = linearSession(10, 40);
    const FitOutcome outcome = session.fit(2);
    ASSERT_TRUE(outcome.succeeded);
    EXPECT_EQ(session.model.start_col, 2);
    EXPECT_EQ(session.featureRows.front().size(), 8u);
    EXPECT_EQ(session.model.coef.size(), 9u);
    EXPECT_EQ(outcome.cv.size(), 51u);
    EXPECT_EQ(session.model.lambda, outcome.lambda);
    ASSERT_EQ(session.log.size(), 8u);
    EXPECT_EQ(session.log[0], "特征数8");
    EXPECT_EQ(session.log[1], "计算中...");
    EXPECT_EQ(session.log[2], "找最优λ中......");
    // Exactly linear data: the smallest penalty wins and the fit is perfect to six decimals.
    EXPECT_EQ(outcome.lambda, 1e-6);
    EXPECT_EQ(session.log[3], "最优λ = 0.000001");
    EXPECT_EQ(session.log[4], "拟合中......");
    EXPECT_EQ(session.log[5], "拟合优度R² = 1.000000");
    EXPECT_EQ(session.log[6].rfind("MSE = ", 0), 0u);
    EXPECT_EQ(session.log[7].rfind("RMSE = ", 0), 0u);
    ASSERT_EQ(session.predictions.size(), 40u);
    for (std::size_t i = 0; i < 40; ++i) {
        EXPECT_EQ(session.predictions[i].trueValue, session.targets[i]);
        EXPECT_NEAR(session.predictions[i].predictedValue, session.model.y_pred[i], 1e-9);
    }
}

TEST(FitFromStartColumn, ExtractionErrorsPropagateAfterTheStartColumnIsStored) {
    Session session = linearSession(3, 10);
    EXPECT_THROW(session.fit(-1), std::invalid_argument);
    EXPECT_EQ(session.model.start_col, -1);
    EXPECT_TRUE(session.log.empty());
}

TEST(FitFromStartColumn, AFitWithoutValidSamplesIsReportedAsFailed) {
    test::DiagCapture diag;
    Session session = linearSession(2, 20);
    session.model.X_data[3][1] = std::numeric_limits<double>::quiet_NaN();
    session.predictions = {{7, 7}};
    const FitOutcome outcome = session.fit(0);
    EXPECT_FALSE(outcome.succeeded);
    EXPECT_EQ(session.log.back(), "拟合失败");
    EXPECT_EQ(session.log.size(), 6u);
    ASSERT_EQ(session.predictions.size(), 1u);  // kept
    EXPECT_EQ(session.predictions[0].trueValue, 7);
}

TEST(LoadedLogLine, NamesRowsAndFeatures) {
    EXPECT_EQ(loadedLogLine(120, 9), "数据已成功加载到网格！共120行数据，9个特征");
}

}  // namespace
}  // namespace matfit
