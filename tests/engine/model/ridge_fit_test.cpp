#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "engine/model/ridge_reg.h"
#include "support/diag_capture.h"

namespace matfit {
namespace {

void expectNear(const std::vector<double>& actual, const std::vector<double>& expected, double tolerance) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) EXPECT_NEAR(actual[i], expected[i], tolerance) << "index " << i;
}

const Matrix kLine{{1}, {2}, {3}};
const std::vector<double> kLineTargets{3, 5, 7};

TEST(RidgeFit, WithoutPenaltyRecoversAnExactLine) {
    test::DiagCapture diag;
    RidgeReg model;
    ASSERT_TRUE(model.fit(kLine, kLineTargets, 0.0));
    expectNear(model.coef, {1, 2}, 1e-12);
    expectNear(model.y_pred, {3, 5, 7}, 1e-12);
    EXPECT_NEAR(model.mse, 0, 1e-24);
    EXPECT_EQ(model.r2, 1.0);
    EXPECT_EQ(model.n_samples, 3);
    const std::string& fitLine = diag.output.back();
    EXPECT_EQ(fitLine.rfind("[提示] 岭回归拟合完成：λ=0 | MSE=", 0), 0u) << fitLine;
    EXPECT_TRUE(fitLine.ends_with(" | R2=1")) << fitLine;
}

TEST(RidgeFit, PenaltyShrinksSlopesButNotTheIntercept) {
    test::DiagCapture diag;
    RidgeReg model;
    ASSERT_TRUE(model.fit(kLine, kLineTargets, 3.0));
    expectNear(model.coef_std, {0, 0.5}, 1e-12);
    expectNear(model.coef, {3, 1}, 1e-12);
    expectNear(model.y_pred, {4, 5, 6}, 1e-12);
    expectNear(model.abs_residuals, {1, 0, 1}, 1e-12);
    expectNear(model.rel_residuals, {100.0 / 3, 0, 100.0 / 7}, 1e-9);
    EXPECT_NEAR(model.mse, 2.0 / 3, 1e-12);
    EXPECT_NEAR(model.rmse, 0.816497, 1e-6);
    EXPECT_NEAR(model.r2, 0.75, 1e-12);
    // Lines of one fit, in order.
    ASSERT_EQ(diag.output.size(), 5u);
    EXPECT_EQ(diag.output[0].rfind("[提示] 特征标准化完成：", 0), 0u);
    EXPECT_EQ(diag.output[1].rfind("[提示] 标签标准化完成：", 0), 0u);
    EXPECT_EQ(diag.output[2], "[调试] 误差计算完成：有效样本数=3 | SSE=2 | SST=8 | 实验值均值=5");
    EXPECT_EQ(diag.output[3], "[提示] 系数反标准化完成：原始截距=3 | 原始斜率=1 ");
    EXPECT_EQ(diag.output[4].rfind("[提示] 岭回归拟合完成：λ=3 | MSE=0.666667 | RMSE=0.816497 | R2=0.75", 0), 0u);
}

TEST(RidgeFit, ConstantTargetsGiveZeroR2WithAWarning) {
    test::DiagCapture diag;
    RidgeReg model;
    ASSERT_TRUE(model.fit(kLine, {4, 4, 4}, 0.1));
    EXPECT_EQ(model.y_std, 1.0);
    EXPECT_EQ(model.r2, 0.0);
    EXPECT_TRUE(diag.hasError("[警告] 实验值无波动（SST=0），R2设为0"));
}

TEST(RidgeFit, R2DoesNotDependOnThePropertysUnit) {
    // The λ = 3 fit above in other units of the property: the fit runs on standardised
    // targets, so the predictions follow the unit and R² stays 1 − SSE/SST = 1 − 2/8,
    // worked out by hand from the residuals 1, 0, 1 about the mean 5.
    const struct {
        const char* unit;
        double scale;
        double offset;
    } cases[] = {
        {"as given", 1.0, 0.0},
        {"1/K instead of ppm/K", 1e-6, 0.0},
        {"far below 1e-8", 1e-12, 0.0},
        {"far above 1", 1e12, 0.0},
        {"1e9 + the signal", 1.0, 1e9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unit);
        test::DiagCapture diag;
        std::vector<double> targets;
        for (double y : kLineTargets) targets.push_back(y * c.scale + c.offset);
        RidgeReg model;
        ASSERT_TRUE(model.fit(kLine, targets, 3.0));
        EXPECT_NEAR(model.r2, 0.75, 1e-9);
        EXPECT_FALSE(diag.hasError("[警告] 实验值无波动（SST=0），R2设为0"));
    }
}

TEST(RidgeFit, TargetsThatDoNotVaryGiveZeroR2AtAnyMagnitude) {
    // 0.1 and 1e9 + 0.1 have no exact binary value, so a mean summed naively misses them.
    for (const double value : {0.0, 0.1, 5e-6, 1e-12, 1e9 + 0.1, 1e15}) {
        SCOPED_TRACE(value);
        test::DiagCapture diag;
        RidgeReg model;
        ASSERT_TRUE(model.fit(Matrix{{1}, {2}, {3}, {4}, {5}}, std::vector<double>(5, value), 0.1));
        EXPECT_EQ(model.r2, 0.0);
        EXPECT_TRUE(diag.hasError("[警告] 实验值无波动（SST=0），R2设为0"));
        EXPECT_TRUE(diag.output.size() >= 3 && diag.output[2].find(" | SST=0 | ") != std::string::npos)
            << (diag.output.size() >= 3 ? diag.output[2] : "");
    }
}

TEST(RidgeFit, ZeroTargetHasZeroRelativeResidualAndBadModelsReportZeroR2) {
    test::DiagCapture diag;
    RidgeReg model;
    ASSERT_TRUE(model.fit(Matrix{{1}, {2}, {3}, {4}}, {0, 10, 0, 10}, 1000.0));
    EXPECT_GT(model.abs_residuals[0], 0.0);
    EXPECT_EQ(model.rel_residuals[0], 0.0);

    // Predictions worse than the mean: computeMetrics clamps R² at 0.
    model.y_true = {1, 2, 3};
    model.y_pred = {3, 2, 1};
    model.computeMetrics();
    EXPECT_EQ(model.r2, 0.0);
}

TEST(RidgeFit, MismatchedInputChangesNothing) {
    test::DiagCapture diag;
    RidgeReg model;
    EXPECT_FALSE(model.fit(kLine, {1, 2}, 0.1));
    EXPECT_FALSE(model.fit(Matrix{{1, 2}, {3}}, {1, 2}, 0.1));  // a row shorter than the first
    EXPECT_EQ(diag.error[0], "[错误] 特征和标签维度不匹配/为空：特征数=3，标签数=2");
    EXPECT_EQ(model.lambda, 0.01);
    EXPECT_TRUE(model.y_true.empty());
    EXPECT_FALSE(model.standardized);
}

TEST(RidgeFit, NonFiniteValuesLeaveNoValidSample) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (double bad : {nan, inf}) {
        test::DiagCapture diag;
        RidgeReg model;
        EXPECT_TRUE(model.fit(Matrix{{1}, {bad}, {3}}, {1, 2, 3}, 0.1));
        EXPECT_TRUE(model.abs_residuals.empty());
        EXPECT_TRUE(model.rel_residuals.empty());
        EXPECT_EQ(model.y_true.size(), 3u);
        EXPECT_EQ(model.mse, 0.0);
        EXPECT_EQ(model.r2, 0.0);
        EXPECT_TRUE(diag.hasError("[警告] 第1个样本值无效（NAN/INF），跳过"));
        EXPECT_TRUE(diag.hasError("[警告] 第3个样本值无效（NAN/INF），跳过"));
        for (const auto& line : diag.output) EXPECT_EQ(line.find("[调试]"), std::string::npos);
    }
}

TEST(RidgeFit, SingularSystemFailsButKeepsThePreviousModel) {
    test::DiagCapture diag;
    RidgeReg model;
    ASSERT_TRUE(model.fit(kLine, kLineTargets, 3.0));
    const auto previous = model.coef;
    // Two identical columns without penalty make DᵀD singular.
    EXPECT_FALSE(model.fit(Matrix{{1, 1}, {2, 2}, {3, 3}}, {1, 2, 4}, 0.0));
    EXPECT_EQ(model.coef, previous);
    EXPECT_EQ(model.lambda, 0.0);
    EXPECT_TRUE(diag.hasError("[错误] 矩阵奇异（行列式为0），无法求逆"));
}

TEST(RidgeRegPredict, FreshModelAndWrongSampleSizes) {
    RidgeReg fresh;
    EXPECT_EQ(fresh.lambda, 0.01);
    EXPECT_EQ(fresh.y_std, 1.0);
    EXPECT_TRUE(std::isnan(fresh.predict({1})));
    EXPECT_TRUE(std::isnan(fresh.predictWithCoef({1})));

    test::DiagCapture diag;
    RidgeReg model;
    ASSERT_TRUE(model.fit(kLine, kLineTargets, 3.0));
    EXPECT_NEAR(model.predict({2}), 5, 1e-12);
    EXPECT_NEAR(model.predictWithCoef({2}), 5, 1e-12);
    EXPECT_TRUE(std::isnan(model.predict({})));
    EXPECT_TRUE(std::isnan(model.predict({1, 2})));
    EXPECT_TRUE(std::isnan(model.predictWithCoef({1, 2})));
    const double sample[] = {3};
    EXPECT_NEAR(model.predictArray(sample, 1), 6, 1e-12);
    EXPECT_TRUE(std::isnan(model.predictArray(nullptr, 1)));
    EXPECT_TRUE(std::isnan(model.predictArray(sample, 2)));
    const auto rows = model.predictRowsWithCoef(kLine);
    expectNear(rows, model.predictRows(kLine), 1e-12);
}

TEST(RidgeRegPredict, PredictionIntervalUsesNormalQuantiles) {
    RidgeReg model;
    model.rmse = 2;
    const auto [low95, high95] = model.predictionInterval(10, 0.95);
    EXPECT_NEAR(low95, 6.08, 1e-12);
    EXPECT_NEAR(high95, 13.92, 1e-12);
    const auto [low90, high90] = model.predictionInterval(10, 0.9);
    EXPECT_NEAR(low90, 6.71, 1e-12);
    EXPECT_NEAR(high90, 13.29, 1e-12);
}

}  // namespace
}  // namespace matfit
