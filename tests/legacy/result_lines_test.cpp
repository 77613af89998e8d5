/*
 * Checks the text lines that present a fitted model: the formula, the column means and the
 * prediction at those means. Coefficients start with the intercept, so they number one more than
 * the oxide names.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "legacy/result_lines.h"
#include "legacy_test_support.h"

namespace matfit {
namespace {

TEST(ResultLines, FormulaJoinsNegativeTermsDirectlyAndZeroTermsWithAPlus) {
    test::CapturedLog log;
    const std::vector<std::string> names{"SiO2", "Al2O3", "CaO"};
    EXPECT_EQ(formulaLine("Density", {2.5, -1.25, 0.0, 0.0123456789}, names, log.sink()),
              "Density = 2.500000-1.250000×SiO2 + 0.000000×Al2O3 + 0.012346×CaO");
    EXPECT_EQ(formulaLine("", {-0.5, 12345678901.0, 3, 4}, names, log.sink(",")),
              " = -0,500000 + 1,23456789E10×SiO2 + 3,000000×Al2O3 + 4,000000×CaO");
}

TEST(ResultLines, MeansLineEndsWithTheLastOxidesPercentSign) {
    test::CapturedLog log;
    EXPECT_EQ(meansLine({"SiO2", "Al2O3"}, {72.44, 1.46}, log.sink()), "自变量均值：SiO2=72.4%, Al2O3=1.5%");
    EXPECT_EQ(meansLine({"SiO2"}, {1234567.0}, log.sink(",")), "自变量均值：SiO2=1,23457E6%");
}

TEST(ResultLines, PredictionLineEvaluatesTheModelAtTheMeans) {
    test::CapturedLog log;
    // 1 + 0.5 × 10 - 2 × 0.25 = 5.5.
    EXPECT_EQ(predictionLine("Density", {1.0, 0.5, -2.0}, {10.0, 0.25}, log.sink()), "Density预测值：5.500000");
}

TEST(ResultLines, NamesFromTheFileAreDecodedAndMeansComeFromEveryRow) {
    test::CapturedLog log;
    LegacyLog sink = log.sink();
    sink.decodeFileText = [](std::string_view bytes) { return test::fromGbk(bytes); };
    const std::vector<std::string> names{test::toGbk("二氧化硅")};
    // Only the oxide names are decoded; the property name is passed as readable text and appears
    // unchanged.
    EXPECT_EQ(formulaLine("密度", {1.0, 2.0}, names, sink), "密度 = 1.000000 + 2.000000×二氧化硅");
    // (70 + 72 + 77) / 3 = 73.
    EXPECT_EQ(meansLine(names, columnMeans({{70}, {72}, {77}}), sink), "自变量均值：二氧化硅=73.0%");
}

}  // namespace
}  // namespace matfit
