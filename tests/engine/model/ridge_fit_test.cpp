#include <cmath>
#include <limits>
#include <optional>

#include <gtest/gtest.h>

#include "engine/model/ridge_model.h"
#include "engine/numerics/linear_prediction.h"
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
    const std::optional<RidgeFit> fit = fitRidge(kLine, kLineTargets, 0.0);
    ASSERT_TRUE(fit);
    expectNear(fit->model.coef, {1, 2}, 1e-12);
    expectNear(fit->y_pred, {3, 5, 7}, 1e-12);
    EXPECT_NEAR(fit->model.mse, 0, 1e-24);
    EXPECT_EQ(fit->model.r2, 1.0);
    EXPECT_EQ(fit->model.n_samples, 3);
    const std::string& fitLine = diag.output.back();
    EXPECT_EQ(fitLine.rfind("[提示] 岭回归拟合完成：λ=0 | MSE=", 0), 0u) << fitLine;
    EXPECT_TRUE(fitLine.ends_with(" | R2=1")) << fitLine;
}

TEST(RidgeFit, PenaltyShrinksSlopesButNotTheIntercept) {
    test::DiagCapture diag;
    const std::optional<RidgeFit> fit = fitRidge(kLine, kLineTargets, 3.0);
    ASSERT_TRUE(fit);
    const RidgeModel& model = fit->model;
    expectNear(model.coef_std, {0, 0.5}, 1e-12);
    expectNear(model.coef, {3, 1}, 1e-12);
    EXPECT_EQ(model.lambda, 3.0);
    expectNear(fit->y_true, {3, 5, 7}, 0);
    expectNear(fit->y_pred, {4, 5, 6}, 1e-12);
    expectNear(fit->abs_residuals, {1, 0, 1}, 1e-12);
    expectNear(fit->rel_residuals, {100.0 / 3, 0, 100.0 / 7}, 1e-9);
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
    const std::optional<RidgeFit> fit = fitRidge(kLine, {4, 4, 4}, 0.1);
    ASSERT_TRUE(fit);
    EXPECT_EQ(fit->model.y_std, 1.0);
    EXPECT_EQ(fit->model.r2, 0.0);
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
        const std::optional<RidgeFit> fit = fitRidge(kLine, targets, 3.0);
        ASSERT_TRUE(fit);
        EXPECT_NEAR(fit->model.r2, 0.75, 1e-9);
        EXPECT_FALSE(diag.hasError("[警告] 实验值无波动（SST=0），R2设为0"));
    }
}

TEST(RidgeFit, TargetsThatDoNotVaryGiveZeroR2AtAnyMagnitude) {
    // 0.1 and 1e9 + 0.1 have no exact binary value, so a mean summed naively misses them.
    for (const double value : {0.0, 0.1, 5e-6, 1e-12, 1e9 + 0.1, 1e15}) {
        SCOPED_TRACE(value);
        test::DiagCapture diag;
        const std::optional<RidgeFit> fit = fitRidge(Matrix{{1}, {2}, {3}, {4}, {5}}, std::vector<double>(5, value), 0.1);
        ASSERT_TRUE(fit);
        EXPECT_EQ(fit->model.r2, 0.0);
        EXPECT_TRUE(diag.hasError("[警告] 实验值无波动（SST=0），R2设为0"));
        EXPECT_TRUE(diag.output.size() >= 3 && diag.output[2].find(" | SST=0 | ") != std::string::npos)
            << (diag.output.size() >= 3 ? diag.output[2] : "");
    }
}

TEST(RidgeFit, ZeroTargetHasZeroRelativeResidualAndBadModelsReportZeroR2) {
    test::DiagCapture diag;
    const std::optional<RidgeFit> fit = fitRidge(Matrix{{1}, {2}, {3}, {4}}, {0, 10, 0, 10}, 1000.0);
    ASSERT_TRUE(fit);
    EXPECT_GT(fit->abs_residuals[0], 0.0);
    EXPECT_EQ(fit->rel_residuals[0], 0.0);

    // Predictions worse than the mean are clamped to R² = 0. In-sample a ridge fit never
    // does worse than the mean, except on the samples its metrics count: the third row is
    // longer than the first, so it is fitted but has no prediction, and the line that the
    // far-off third target pulls down misses the first two targets (SST 0.5) by far.
    const std::optional<RidgeFit> bad = fitRidge(Matrix{{1}, {2}, {3, 0}}, {1, 2, -100}, 0.0);
    ASSERT_TRUE(bad);
    EXPECT_EQ(bad->abs_residuals.size(), 2u);
    EXPECT_GT(bad->model.mse, 0.5);
    EXPECT_EQ(bad->model.r2, 0.0);
    EXPECT_TRUE(diag.hasError("[警告] 第3个样本值无效（NAN/INF），跳过"));
}

TEST(RidgeFit, GivesNoModelWhenTheFitHasNone) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        Matrix x;
        std::vector<double> y;
        double lambda;
        std::vector<std::string> errors;  // lines that must be among the error lines
        bool invalidSamples = false;      // no valid sample: no metrics are reported
    };
    const Case cases[] = {
        {"fewer targets than rows", kLine, {1, 2}, 0.1, {"[错误] 特征和标签维度不匹配/为空：特征数=3，标签数=2"}},
        {"a row shorter than the first", {{1, 2}, {3}}, {1, 2}, 0.1,
         {"[错误] 特征和标签维度不匹配/为空：特征数=2，标签数=2"}},
        {"no rows", {}, {}, 0.1, {"[错误] 特征和标签维度不匹配/为空：特征数=0，标签数=0"}},
        // Without a valid sample (a NaN or an infinity spreads through the scaling) the
        // fit has no metrics to stand on.
        {"a NaN feature", {{1}, {nan}, {3}}, {1, 2, 3}, 0.1,
         {"[警告] 第1个样本值无效（NAN/INF），跳过", "[警告] 第3个样本值无效（NAN/INF），跳过"},
         true},
        {"an infinite feature", {{1}, {inf}, {3}}, {1, 2, 3}, 0.1,
         {"[警告] 第1个样本值无效（NAN/INF），跳过", "[警告] 第3个样本值无效（NAN/INF），跳过"},
         true},
        // Two identical columns without penalty make DᵀD singular.
        {"singular system", {{1, 1}, {2, 2}, {3, 3}}, {1, 2, 4}, 0.0, {"[错误] 矩阵奇异（行列式为0），无法求逆"}},
        // The targets' deviation overflows: neither a prediction nor a coefficient is finite.
        {"targets near 1e155", kLine, {1e155, 3e155, 2e155}, 0.1, {"[警告] 第2个样本值无效（NAN/INF），跳过"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::DiagCapture diag;
        EXPECT_FALSE(fitRidge(c.x, c.y, c.lambda));
        for (const std::string& line : c.errors) EXPECT_TRUE(diag.hasError(line)) << line;
        if (c.invalidSamples) {
            for (const auto& line : diag.output) EXPECT_EQ(line.find("[调试]"), std::string::npos);
        }
    }
}

TEST(RidgeModelPredict, FreshModelAndWrongSampleSizes) {
    const RidgeModel fresh;
    EXPECT_EQ(fresh.lambda, 0.01);
    EXPECT_EQ(fresh.y_std, 1.0);
    EXPECT_TRUE(std::isnan(fresh.predict({1})));
    EXPECT_TRUE(std::isnan(predictExactRow(fresh.coef, {1})));

    test::DiagCapture diag;
    const std::optional<RidgeFit> fit = fitRidge(kLine, kLineTargets, 3.0);
    ASSERT_TRUE(fit);
    const RidgeModel& model = fit->model;
    EXPECT_NEAR(model.predict({2}), 5, 1e-12);
    EXPECT_NEAR(predictExactRow(model.coef, {2}), 5, 1e-12);
    EXPECT_NEAR(model.predict({3}), 6, 1e-12);
    EXPECT_TRUE(std::isnan(model.predict({})));
    EXPECT_TRUE(std::isnan(model.predict({1, 2})));
    EXPECT_TRUE(std::isnan(predictExactRow(model.coef, {1, 2})));
    // The standardised route and the data-unit coefficients agree on every row.
    for (const auto& row : kLine) EXPECT_NEAR(predictExactRow(model.coef, row), model.predict(row), 1e-12);
}

}  // namespace
}  // namespace matfit
