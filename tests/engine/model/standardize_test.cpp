#include <gtest/gtest.h>

#include "engine/model/ridge_reg.h"
#include "support/diag_capture.h"

namespace matfit {
namespace {

TEST(StandardizeFeatures, UsesPopulationDeviationAndOneForConstantColumns) {
    test::DiagCapture diag;
    RidgeReg model;
    Matrix x{{1, 5}, {3, 5}};
    model.standardizeFeatures(x);
    EXPECT_EQ(x, (Matrix{{-1, 0}, {1, 0}}));
    EXPECT_EQ(model.x_mean, (std::vector<double>{2, 5}));
    EXPECT_EQ(model.x_std, (std::vector<double>{1, 1}));
    EXPECT_TRUE(model.standardized);
    EXPECT_EQ(diag.output, std::vector<std::string>{"[提示] 特征标准化完成：均值=2 5 | 标准差=1 1 "});
}

TEST(StandardizeFeatures, SingleSampleAndEmptyInput) {
    test::DiagCapture diag;
    RidgeReg model;
    Matrix one{{7, -3}};
    model.standardizeFeatures(one);
    EXPECT_EQ(one, (Matrix{{0, 0}}));
    EXPECT_EQ(model.x_std, (std::vector<double>{1, 1}));

    Matrix empty;
    model.standardizeFeatures(empty);
    EXPECT_EQ(model.x_mean, (std::vector<double>{7, -3}));  // untouched
    EXPECT_EQ(diag.output.size(), 1u);
}

TEST(StandardizeLabels, CentresScalesAndMapsBack) {
    test::DiagCapture diag;
    RidgeReg model;
    std::vector<double> y{10, 20};
    model.standardizeLabels(y);
    EXPECT_EQ(y, (std::vector<double>{-1, 1}));
    EXPECT_EQ(model.y_mean, 15);
    EXPECT_EQ(model.y_std, 5);
    EXPECT_EQ(model.toDataScale({0.2}), std::vector<double>{16});
    EXPECT_EQ(diag.output, std::vector<std::string>{"[提示] 标签标准化完成：均值=15 | 标准差=5"});

    std::vector<double> constant{4, 4};
    model.standardizeLabels(constant);
    EXPECT_EQ(model.y_std, 1.0);
    EXPECT_EQ(constant, (std::vector<double>{0, 0}));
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
        test::DiagCapture diag;
        RidgeReg model;
        model.standardized = true;
        model.x_mean = {2};
        model.x_std = {4};
        model.y_mean = 10;
        model.y_std = 3;
        model.coef_std = c.coefStd;
        model.backTransformCoefficients();
        EXPECT_EQ(model.coef, c.coef);
        EXPECT_EQ(model.predict({2}), c.coef[0] + c.coef[1] * 2);
    }
}

TEST(BackTransformCoefficients, MismatchAndMissingStatistics) {
    test::DiagCapture diag;
    RidgeReg model;
    model.coef_std = {1, 2};
    model.backTransformCoefficients();  // no statistics yet: plain copy
    EXPECT_EQ(model.coef, model.coef_std);
    EXPECT_TRUE(diag.output.empty());

    model.standardized = true;
    model.x_mean = {0, 0, 0};
    model.x_std = {1, 1, 1};
    model.backTransformCoefficients();
    EXPECT_TRUE(model.coef.empty());
    EXPECT_EQ(diag.error, std::vector<std::string>{"[错误] 系数维度与特征数不匹配：系数数=2，特征数=3"});
}

}  // namespace
}  // namespace matfit
