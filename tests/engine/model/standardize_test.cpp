// The standardised scale the ridge solve works on: the scaling statistics, the rows and
// targets on that scale, the scaling lines a fit reports, and the way back to data units.
#include <optional>

#include <gtest/gtest.h>

#include "engine/model/coefficient_units.h"
#include "engine/model/ridge_model.h"
#include "engine/numerics/standardized_normal_equations.h"
#include "support/diag_capture.h"

namespace matfit {
namespace {

/// `x` with every row standardised by `features`.
Matrix standardized(const Matrix& x, const Scaling& features) {
    Matrix z = x;
    for (auto& row : z) standardizeRow(row, features, row.data());
    return z;
}

TEST(StandardizeFeatures, UsesPopulationDeviationAndOneForConstantColumns) {
    const Matrix x{{1, 5}, {3, 5}};
    const Scaling features = featureScaling(RowSelection{&x}, 2);
    EXPECT_EQ(standardized(x, features), (Matrix{{-1, 0}, {1, 0}}));
    EXPECT_EQ(features.mean, (std::vector<double>{2, 5}));
    EXPECT_EQ(features.deviation, (std::vector<double>{1, 1}));

    // A fit keeps those statistics and reports them.
    test::DiagCapture diag;
    const std::optional<RidgeFit> fit = fitRidge(x, {10, 20}, 1.0);
    ASSERT_TRUE(fit);
    EXPECT_EQ(fit->model.x_mean, (std::vector<double>{2, 5}));
    EXPECT_EQ(fit->model.x_std, (std::vector<double>{1, 1}));
    ASSERT_GE(diag.output.size(), 1u);
    EXPECT_EQ(diag.output[0], "[提示] 特征标准化完成：均值=2 5 | 标准差=1 1 ");
}

TEST(StandardizeFeatures, SingleSampleAndEmptyInput) {
    const Matrix one{{7, -3}};
    const Scaling features = featureScaling(RowSelection{&one}, 2);
    EXPECT_EQ(standardized(one, features), (Matrix{{0, 0}}));
    EXPECT_EQ(features.deviation, (std::vector<double>{1, 1}));

    test::DiagCapture diag;
    const std::optional<RidgeFit> fit = fitRidge(one, {4}, 0.1);
    ASSERT_TRUE(fit);
    EXPECT_EQ(fit->model.x_mean, (std::vector<double>{7, -3}));
    EXPECT_EQ(fit->model.x_std, (std::vector<double>{1, 1}));

    // No rows: nothing is standardised and no scaling line is written.
    diag.output.clear();
    EXPECT_FALSE(fitRidge(Matrix{}, {}, 0.1));
    EXPECT_TRUE(diag.output.empty());
}

TEST(StandardizeLabels, CentresScalesAndMapsBack) {
    const std::vector<double> y{10, 20};
    const Scaling labels = labelScaling(y);
    EXPECT_EQ(labels.mean, std::vector<double>{15});
    EXPECT_EQ(labels.deviation, std::vector<double>{5});
    EXPECT_EQ((y[0] - labels.mean[0]) / labels.deviation[0], -1);
    EXPECT_EQ((y[1] - labels.mean[0]) / labels.deviation[0], 1);

    // A model's prediction on the standardised scale is taken back to data units:
    // 0.2 · 5 + 15.
    RidgeModel model;
    model.x_mean = {0};
    model.x_std = {1};
    model.y_mean = 15;
    model.y_std = 5;
    model.coef_std = {0.2, 0};
    EXPECT_EQ(model.predict({1}), 16);

    test::DiagCapture diag;
    ASSERT_TRUE(fitRidge(Matrix{{1}, {3}}, y, 0.1));
    ASSERT_GE(diag.output.size(), 2u);
    EXPECT_EQ(diag.output[1], "[提示] 标签标准化完成：均值=15 | 标准差=5");

    const std::vector<double> constant{4, 4};
    const Scaling flat = labelScaling(constant);
    EXPECT_EQ(flat.deviation, std::vector<double>{1.0});
    EXPECT_EQ((constant[0] - flat.mean[0]) / flat.deviation[0], 0);
}

struct BackTransformCase {
    std::vector<double> coefStd;
    std::vector<double> coef;
};

TEST(BackTransformCoefficients, GivesInterceptAndSlopesInDataUnits) {
    const BackTransformCase cases[] = {
        {{0, 1}, {8.5, 0.75}},
        {{0.5, 1}, {10, 0.75}},
    };
    for (const auto& c : cases) {
        RidgeModel model;
        model.x_mean = {2};
        model.x_std = {4};
        model.y_mean = 10;
        model.y_std = 3;
        model.coef_std = c.coefStd;
        model.coef = dataUnitCoefficients(model.coef_std, model.x_mean, model.x_std, model.y_mean, model.y_std);
        EXPECT_EQ(model.coef, c.coef);
        EXPECT_EQ(model.predict({2}), c.coef[0] + c.coef[1] * 2);
    }
}

TEST(BackTransformCoefficients, CoefficientsThatDoNotMatchTheFeaturesGiveNone) {
    EXPECT_TRUE(dataUnitCoefficients({1, 2}, {0, 0, 0}, {1, 1, 1}, 0, 1).empty());
}

}  // namespace
}  // namespace matfit
