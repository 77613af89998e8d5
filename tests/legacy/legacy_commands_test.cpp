#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/text/number_text.h"
#include "legacy/legacy_commands.h"
#include "legacy_test_support.h"
#include "support/log_lines.h"

namespace matfit {
namespace {

using Lines = std::vector<std::string>;

/// Recipes as the loader builds them: every row has one amount per name.
std::vector<Recipe> recipesOf(const std::vector<std::string>& names, const Matrix& amounts,
                              const std::vector<double>& properties) {
    std::vector<Recipe> recipes;
    for (std::size_t i = 0; i < amounts.size(); ++i) {
        Recipe& recipe = recipes.emplace_back();
        for (std::size_t j = 0; j < names.size(); ++j) recipe.oxides.push_back({names[j], amounts[i][j]});
        recipe.propertyValue = properties[i];
    }
    return recipes;
}

class LegacyCommands : public ::testing::Test {
protected:
    std::string exportFile() const { return folder.file("预测结果.csv"); }

    test::ScratchFolder folder;
    test::CapturedLog log;
    std::vector<PredictionPair> predictions{{9.0, 9.0}};
};

TEST_F(LegacyCommands, EveryFitAnswersMissingDataWithOneLine) {
    const std::vector<Recipe> withoutOxides = recipesOf({}, {{}, {}}, {1, 2});
    for (const auto& [recipes, line] : {std::pair{std::vector<Recipe>{}, "请先加载CSV数据！"},
                                        std::pair{withoutOxides, "错误：无氧化物数据！"}}) {
        log.lines.clear();
        runLineFit(recipes, {}, "Density", log.sink());
        runMultiFit(recipes, {}, "Density", predictions, folder.path(), log.sink());
        runMultiFitRidge(recipes, {}, "Density", predictions, folder.path(), log.sink());
        EXPECT_EQ(log.lines, (Lines{line, line, line}));
    }
    EXPECT_EQ(predictions.size(), 1u);
}

TEST_F(LegacyCommands, LineFitUsesTheFirstOxideAndPredictsAtTheMeanOfX) {
    std::vector<Recipe> recipes = recipesOf({"A", "B"}, {{10, 5}, {20, 1}, {30, 9}}, {1.5, 2.5, 3.6});
    // A recipe without the first oxide's name contributes nothing.
    recipes.push_back(Recipe{{{"B", 50.0}}, 100.0});
    runLineFit(recipes, {"A", "B"}, "Density", log.sink());
    EXPECT_EQ(log.lines, (Lines{"=== 单变量线性拟合结果 ===", "自变量：A，因变量：Density",
                                "拟合公式：y = 0.105000 * x + 0.433333", "拟合优度 R² = 0.999245",
                                "预测：A=20.0% → Density=2.533333"}));
}

TEST_F(LegacyCommands, LineFitFailsOnOneRecipeOrAConstantFirstOxide) {
    runLineFit(recipesOf({"A"}, {{1}}, {2}), {"A"}, "Density", log.sink());
    runLineFit(recipesOf({"A", "B"}, {{3, 1}, {3, 2}, {3, 4}}, {1, 2, 3}), {"A", "B"}, "", log.sink());
    EXPECT_EQ(log.lines, (Lines{"单变量拟合失败！", "单变量拟合失败！"}));
}

TEST_F(LegacyCommands, MultiFitLogsTheModelReplacesThePredictionsAndExportsThem) {
    // Density = 1 + 2·A − 0.5·B exactly.
    const Matrix amounts{{1, 2}, {2, 1}, {3, 5}, {4, 4}};
    const std::vector<double> density{2.0, 4.5, 4.5, 7.0};
    runMultiFit(recipesOf({"A", "B"}, amounts, density), {"A", "B"}, "Density", predictions, folder.path(), log.sink());
    EXPECT_EQ(log.lines, (Lines{"=== 岭回归多元拟合 ===", "自变量：A, B", "因变量：Density", "=== 多变量线性拟合求解 ===",
                                "多元线性拟合完成：R²=1.000000，MSE=0.00000000", "拟合成功！", "=== 拟合公式 ===",
                                "Density = 1.000000 + 2.000000×A-0.500000×B", "拟合优度 R² = 1.000000",
                                "均方残差 MSE = 0.00000000", "=== 预测示例（各氧化物均值）===",
                                "自变量均值：A=2.5%, B=3.0%", "Density预测值：4.500000", "=== 数据导出完成 ===",
                                "CSV文件路径：" + exportFile(), "导出数据行数：4"}));
    ASSERT_EQ(predictions.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(predictions[i].trueValue, density[i]);
        EXPECT_NEAR(predictions[i].predictedValue, density[i], 1e-9);
    }
    EXPECT_NE(test::readFile(exportFile()).find("\r\n4,7.000000,7.000000,0.00000000\r\n"), std::string::npos);
}

TEST_F(LegacyCommands, AFailedMultiFitChangesOnlyTheLog) {
    runMultiFit(recipesOf({"A", "B"}, {{1, 2}, {2, 1}}, {1, 2}), {"A", "B"}, "Density", predictions, folder.path(),
                log.sink());
    EXPECT_EQ(log.lines, (Lines{"=== 岭回归多元拟合 ===", "自变量：A, B", "因变量：Density", "=== 多变量线性拟合求解 ===",
                                "多元拟合失败：数据组数(2) < 自变量数+1(3)", "多变量拟合失败！"}));
    EXPECT_EQ(predictions.size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(exportFile()));
}

TEST_F(LegacyCommands, RidgeFitSearchesLambdaThenReportsTheModelInDataUnits) {
    const Matrix amounts{{70, 1, 5}, {72, 3, 5}, {68, 2, 5}, {75, 1, 5}, {71, 4, 5}, {74, 2, 5}};
    const std::vector<double> density{2.40, 2.52, 2.41, 2.55, 2.53, 2.50};
    runMultiFitRidge(recipesOf({"SiO2", "Al2O3", "CaO"}, amounts, density), {"SiO2", "Al2O3", "CaO"}, "Density",
                     predictions, folder.path(), log.sink());

    ASSERT_EQ(log.lines.size(), 31u);
    EXPECT_EQ(log.lines.front(), "=== 岭回归多元拟合 ===");
    EXPECT_EQ(log.windowRuns, 14);
    // The search lists the 14 candidates, then its choice.
    const auto search = std::find(log.lines.begin(), log.lines.end(), "=== 交叉验证λ值及对应MSE ===");
    ASSERT_NE(search, log.lines.end());
    const std::string bestLambda = *(search + 15);
    EXPECT_EQ(bestLambda.rfind("最优λ值：", 0), 0u) << bestLambda;
    EXPECT_EQ(test::lineAfter(log.lines, bestLambda), "拟合成功！");
    EXPECT_EQ(test::lineAfter(log.lines, "拟合成功！"), "=== 拟合公式 ===");
    // The constant CaO column is standardised to zeros, so its coefficient is exactly 0.
    const std::string formula = test::lineAfter(log.lines, "=== 拟合公式 ===");
    EXPECT_EQ(formula.rfind("Density = ", 0), 0u);
    EXPECT_NE(formula.find("×SiO2"), std::string::npos);
    EXPECT_TRUE(formula.ends_with("×Al2O3 + 0.000000×CaO")) << formula;
    // The best cross-validation MSE repeats the value of the search's last line.
    const std::string bestMse = bestLambda.substr(bestLambda.rfind('=') + 1);
    EXPECT_EQ(test::lineStartingWith(log.lines, "交叉验证最优MSE = "), "交叉验证最优MSE = " + bestMse);
    EXPECT_EQ(test::lineAfter(log.lines, "=== 预测示例（各氧化物均值）==="), "自变量均值：SiO2=71.7%, Al2O3=2.2%, CaO=5.0%");
    // With an unpenalised intercept the model predicts the mean density at the mean recipe.
    EXPECT_EQ(test::lineStartingWith(log.lines, "Density预测值："), "Density预测值：2.485000");
    EXPECT_EQ(log.lines.back(), "导出数据行数：6");

    // The predictions of the back-transformed model reproduce the logged R².
    ASSERT_EQ(predictions.size(), 6u);
    double ssRes = 0.0;
    double ssTot = 0.0;
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(predictions[i].trueValue, density[i]);
        ssRes += (density[i] - predictions[i].predictedValue) * (density[i] - predictions[i].predictedValue);
        ssTot += (density[i] - 2.485) * (density[i] - 2.485);
    }
    EXPECT_EQ(test::lineAfter(log.lines, formula), "拟合优度 R² = " + formatFixed(1.0 - ssRes / ssTot, 6));
    EXPECT_EQ(test::lineStartingWith(log.lines, "拟合均方残差 MSE = "), "拟合均方残差 MSE = " + formatFixed(ssRes / 6, 8));
}

TEST_F(LegacyCommands, RidgeFitWithOneRecipeSkipsTheSearchAndFails) {
    runMultiFitRidge(recipesOf({"A", "B"}, {{1, 2}}, {3}), {"A", "B"}, "Density", predictions, folder.path(),
                     log.sink());
    EXPECT_EQ(log.lines, (Lines{"=== 岭回归多元拟合 ===", "自变量：A, B", "因变量：Density",
                                "岭回归失败：数据组数(1) < 自变量数+1(3)", "岭回归拟合失败！"}));
    EXPECT_EQ(predictions.size(), 1u);
}

TEST_F(LegacyCommands, RidgeFitPrintsTheNamesItStartedWithWhenTheWindowReloadsDuringTheSearch) {
    std::vector<std::string> oxideNames{"A", "B"};
    LegacyLog sink = log.sink();
    sink.processEvents = [&] { oxideNames = {"X"}; };
    runMultiFitRidge(recipesOf({"A", "B"}, {{1, 2}, {2, 1}, {3, 5}, {4, 4}, {6, 1}}, {2, 4.5, 4.5, 7, 9}), oxideNames,
                     "Density", predictions, folder.path(), sink);
    EXPECT_EQ(oxideNames, (Lines{"X"}));
    const std::string formula = test::lineAfter(log.lines, "=== 拟合公式 ===");
    EXPECT_EQ(test::lineAfter(log.lines, "拟合成功！"), "=== 拟合公式 ===");
    EXPECT_NE(formula.find("×A"), std::string::npos);
    EXPECT_TRUE(formula.ends_with("×B")) << formula;
}

}  // namespace
}  // namespace matfit
