/*
 * Runs three fits over the loaded recipes and reports each in the log. The line fit uses the first
 * oxide alone. Both multi-variable fits pass through startMultiFit, solve, log the model in the
 * units of the data, and only then replace the caller's predictions and export them. The ridge fit
 * also standardises a copy of the rows, chooses λ by cross-validation and converts its
 * coefficients back before anything of the model is printed.
 */
#include "legacy/legacy_commands.h"

#include <numeric>

#include "engine/text/number_text.h"
#include "legacy/least_squares.h"
#include "legacy/legacy_ridge.h"
#include "legacy/line_fit.h"
#include "legacy/prediction_export.h"
#include "legacy/recipe_csv.h"
#include "legacy/result_lines.h"

namespace matfit {
namespace {

/// Answers a missing precondition in the log; true when the data can be fitted.
bool checkRecipeData(const std::vector<Recipe>& recipes, const std::vector<std::string>& oxideNames,
                     const LegacyLog& log) {
    // Only the first missing precondition is logged. Callers rely on the result: runLineFit takes
    // oxideNames.front(), which needs a non-empty list.
    if (recipes.empty()) {
        log.write("请先加载CSV数据！");
        return false;
    }
    if (oxideNames.empty()) {
        log.write("错误：无氧化物数据！");
        return false;
    }
    return true;
}

void writeMultiFitHeader(const std::vector<std::string>& oxideNames, const std::string& propertyName,
                         const LegacyLog& log) {
    log.write("=== 岭回归多元拟合 ===");
    // The oxide names are raw file bytes and go through fileText; the property name is already
    // UTF-8 and must not be decoded again.
    log.write("自变量：" + log.fileText(joinStrings(oxideNames, ", ")));
    log.write("因变量：" + propertyName);
}

/// One row of oxide amounts and one property value per recipe.
void recipeTable(const std::vector<Recipe>& recipes, Matrix& x, std::vector<double>& y) {
    x.clear();
    y.clear();
    for (const Recipe& recipe : recipes) {
        std::vector<double>& row = x.emplace_back();
        // Columns follow the recipe's oxide order, which has to match oxideNames: the amount in
        // column j belongs to coefficient j + 1 and is printed under name j.
        for (const OxideAmount& oxide : recipe.oxides) row.push_back(oxide.amount);
        y.push_back(recipe.propertyValue);
    }
}

/// The result lines both multi-variable fits share: formula, `metricLines`, and the
/// example at the oxide means.
void logFittedModel(const std::vector<std::string>& oxideNames, const std::string& propertyName,
                    const std::vector<double>& coefficients, const std::vector<double>& means,
                    const std::vector<std::string>& metricLines, const LegacyLog& log) {
    log.write("拟合成功！");
    log.write("=== 拟合公式 ===");
    log.write(formulaLine(propertyName, coefficients, oxideNames, log));
    for (const std::string& line : metricLines) log.write(line);
    log.write("=== 预测示例（各氧化物均值）===");
    log.write(meansLine(oxideNames, means, log));
    log.write(predictionLine(propertyName, coefficients, means, log));
}

/// The common start of both multi-variable fits: checks the recipes, writes the
/// header lines and builds the feature rows and targets. False when there is no data.
bool startMultiFit(const std::vector<Recipe>& recipes, const std::vector<std::string>& oxideNames,
                   const std::string& propertyName, Matrix& x, std::vector<double>& y, const LegacyLog& log) {
    if (!checkRecipeData(recipes, oxideNames, log)) return false;
    writeMultiFitHeader(oxideNames, propertyName, log);
    recipeTable(recipes, x, y);
    return true;
}

}  // namespace

void runLineFit(const std::vector<Recipe>& recipes, const std::vector<std::string>& oxideNames,
                const std::string& propertyName, const LegacyLog& log) {
    if (!checkRecipeData(recipes, oxideNames, log)) return;
    const std::string& xName = oxideNames.front();
    std::vector<double> x;
    std::vector<double> y;
    for (const Recipe& recipe : recipes) {
        for (const OxideAmount& oxide : recipe.oxides) {
            // The column is found by name, not by position. A recipe without it adds no point, and
            // the break keeps a repeated name from adding a second one, so x and y stay the same
            // length.
            if (oxide.name == xName) {
                x.push_back(oxide.amount);
                y.push_back(recipe.propertyValue);
                break;
            }
        }
    }
    double slope = 0.0;
    double intercept = 0.0;
    double r2 = 0.0;
    if (!fitLine(x, y, slope, intercept, r2)) {
        log.write("单变量拟合失败！");
        return;
    }
    // fitLine has refused fewer than two points, so the divisor is not zero. The log shows this
    // mean with one decimal, but the prediction uses the full value: 12.34 is printed as 12.3.
    const double meanX = std::accumulate(x.begin(), x.end(), 0.0) / static_cast<double>(x.size());
    const std::string xText = log.fileText(xName);
    log.write("=== 单变量线性拟合结果 ===");
    log.write("自变量：" + xText + "，因变量：" + propertyName);
    log.write("拟合公式：y = " + formatFixed(slope, 6) + " * x + " + formatFixed(intercept, 6));
    log.write("拟合优度 R² = " + formatFixed(r2, 6));
    log.write("预测：" + xText + "=" + formatFixed(meanX, 1) + "% → " + propertyName + "=" +
              formatFixed(intercept + slope * meanX, 6));
}

void runMultiFit(const std::vector<Recipe>& recipes, const std::vector<std::string>& oxideNames,
                 const std::string& propertyName, std::vector<PredictionPair>& predictions,
                 const std::string& exportFolder, const LegacyLog& log) {
    Matrix x;
    std::vector<double> y;
    if (!startMultiFit(recipes, oxideNames, propertyName, x, y, log)) return;
    log.write("=== 多变量线性拟合求解 ===");
    std::vector<double> coefficients;
    double r2 = 0.0;
    double mse = 0.0;
    if (!solveLeastSquares(x, y, coefficients, r2, mse, log)) {
        log.write("多变量拟合失败！");
        return;
    }
    logFittedModel(oxideNames, propertyName, coefficients, columnMeans(x),
                   {"拟合优度 R² = " + formatFixed(r2, 6), "均方残差 MSE = " + formatFixed(mse, 8)}, log);
    // Reached only after a successful solve, so a failed fit keeps the earlier predictions. They
    // are replaced before the export and stay replaced if writing the file fails.
    predictions = fillPredictions(y, x, coefficients);
    exportPredictions(predictions, exportFolder, log);
}

void runMultiFitRidge(const std::vector<Recipe>& recipes, std::vector<std::string> oxideNames,
                      const std::string& propertyName, std::vector<PredictionPair>& predictions,
                      const std::string& exportFolder, const LegacyLog& log) {
    Matrix x;
    std::vector<double> y;
    // x and y are copies, and the recipes are not read again after this call, so a reload during
    // the λ search cannot mix old and new data.
    if (!startMultiFit(recipes, oxideNames, propertyName, x, y, log)) return;
    // standardizeColumns overwrites its argument; the raw rows are still needed for the held-out
    // samples of the search and for the final predictions.
    Matrix xs = x;
    std::vector<double> means;
    std::vector<double> deviations;
    standardizeColumns(xs, means, deviations);

    double bestMse = 0.0;
    const double lambda = searchRidgeLambda(xs, x, means, deviations, y, bestMse, log);
    std::vector<double> coefficients;
    double r2 = 0.0;
    double mse = 0.0;
    // When the property is constant solveRidge fails without logging, so the line below is then
    // the only sign of the failure.
    if (!solveRidge(xs, y, coefficients, r2, mse, lambda, log)) {
        log.write("岭回归拟合失败！");
        return;
    }
    // Back to the units of the data; the predictions, and so R² and MSE, stay the same.
    double shift = 0.0;
    for (std::size_t j = 0; j < means.size(); ++j) {
        // Divide first, because the shift needs the converted slope. With c0 = 10, a standardised
        // slope of 4, mean 20 and deviation 2, the slope becomes 2, the shift 40 and the intercept
        // -30; at x = 24 both forms give 18. No deviation is zero, since standardizeColumns
        // replaces tiny ones by 1.
        coefficients[j + 1] /= deviations[j];
        shift += coefficients[j + 1] * means[j];
    }
    coefficients[0] -= shift;
    logFittedModel(oxideNames, propertyName, coefficients, means,
                   {"拟合优度 R² = " + formatFixed(r2, 6), "拟合均方残差 MSE = " + formatFixed(mse, 8),
                    "交叉验证最优MSE = " + formatFixed(bestMse, 8)},
                   log);
    predictions = fillPredictions(y, x, coefficients);
    exportPredictions(predictions, exportFolder, log);
}

}  // namespace matfit
