/*
 * Fits directly in the caller's workspace: the start column, the extracted rows and the model are
 * written as the steps proceed. Each step feeds the next, from extraction through the λ search and
 * the final fit to the prediction pairs and the held-out scores. An early return therefore keeps
 * what earlier steps wrote, while the prediction pairs are rebuilt only once the coefficients have
 * passed the checks.
 */
#include "engine/commands/fit_model_command.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/commands/failure_detail.h"
#include "engine/commands/start_column.h"
#include "engine/data_flaws.h"
#include "engine/model_checks.h"
#include "engine/number_text.h"

namespace matfit {
namespace {

/// The header's name of 0-based file column `column`, or "第N列" where the header has
/// fewer names than the rows have numbers.
std::string columnName(const RidgeReg& model, std::size_t column, const TextCodec& codec) {
    if (column < model.feature_names.size()) return codec.fileText(model.feature_names[column]);
    return "第" + std::to_string(column + 1) + "列";
}

// True for an empty vector as well, which is why the caller tests for missing coefficients
// separately.
bool allFinite(const std::vector<double>& values) {
    return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

}  // namespace

FitResult fitFromStartColumn(Workspace& workspace, std::int32_t startColumn) {
    RidgeReg& model = workspace.model;
    FitResult result;
    result.startCol = zeroBasedColumn(startColumn);
    // Set before the extraction, so a start column that is then rejected still remains in the
    // model.
    model.start_col = result.startCol;
    try {
        model.extractColumns(workspace.featureRows, result.startCol);
    } catch (const std::invalid_argument& error) {
        result.outcome = Outcome::BadStartColumn;
        result.reason = error.what();
        return result;
    } catch (const std::runtime_error& error) {
        result.outcome = Outcome::RaggedRows;
        result.reason = error.what();
        result.location = firstRaggedRow(model).value_or(std::string());
        return result;
    }
    // Created after the extraction, whose failures carry their reason in the exception; this one
    // collects what the search and the fit report.
    const FailureDetail detail;
    std::vector<std::string>& log = result.log;
    // Signed arithmetic keeps the difference from wrapping to a huge number when the start column
    // lies beyond the named ones.
    log.push_back("特征数" + std::to_string(static_cast<std::int64_t>(model.feature_names.size()) - result.startCol));
    log.push_back("计算中...");
    log.push_back("找最优λ中......");

    // The search only chooses λ and yields the held-out predictions; the coefficients that are
    // kept come from the fit on all rows below.
    LambdaSearch search = searchLambda(workspace.featureRows, workspace.targetValues, kFitFolds, kFitLambdaLo,
                                       kFitLambdaHi, kFitLambdaSteps);
    result.lambda = search.lambda;
    result.cv = std::move(search.scores);
    result.lambdaOneSe = lambdaOneSe(result.cv, result.lambda);
    result.heldOut = std::move(search.heldOut);
    log.push_back("最优λ = " + formatFixed(result.lambda, 6));
    log.push_back("拟合中......");

    const bool fitted = model.fit(workspace.featureRows, workspace.targetValues, result.lambda);
    // A fit that produced no usable model must not be reported as one: no valid sample
    // (e.g. a "nan" in the data) or coefficients that are missing or not finite.
    if (!fitted || model.abs_residuals.empty() || model.coef.empty() || !allFinite(model.coef)) {
        log.push_back("拟合失败");
        result.outcome = Outcome::FitFailed;
        // Looks from the start column on, since values in earlier columns take no part in the fit.
        result.location = firstNonFiniteValue(model, static_cast<std::size_t>(result.startCol)).value_or(std::string());
        if (result.location.empty()) {
            result.reason = detail.reason("拟合失败");
        } else {
            log.push_back("原因：" + result.location);
            result.reason = "拟合失败：" + result.location;
        }
        return result;
    }
    // Placed after the failure return, so a failed fit leaves the earlier pairs in place.
    fillPredictions(workspace.targetValues, workspace.featureRows, model.coef, workspace.predictions);
    log.push_back("拟合优度R² = " + formatFixed(model.r2, 6));
    log.push_back("MSE = " + formatFixed(model.mse, 6));
    log.push_back("RMSE = " + formatFixed(model.rmse, 6));
    // Scores each sample by a fold model that had not seen it, unlike the R² and RMSE above, which
    // come from the fitted samples themselves.
    const HeldOutAccuracy accuracy = heldOutAccuracy(result.heldOut, workspace.targetValues);
    result.cvR2 = accuracy.r2;
    result.cvRmse = accuracy.rmse;
    log.push_back("交叉验证R² = " + formatFixed(result.cvR2, 6) + ", 交叉验证RMSE = " + formatFixed(result.cvRmse, 6));
    if (const std::optional<ConstantSum> sum = constantFeatureSum(workspace.featureRows)) {
        result.constantSum = sum->total;
        // The index counts from the start column, and no columns are left out here, so adding the
        // two is enough: start 2 and index 3 give file column 5.
        const std::string mainComponent = columnName(model, static_cast<std::size_t>(result.startCol) + sum->largestMeanColumn,
                                                     workspace.codec);
        log.push_back("注意：每个样本的特征之和都约为" + formatFixed(sum->total, 2) +
                      "（如成分百分比）：单个系数不唯一，只有系数之差是确定的，且随数据行的顺序而变；"
                      "建议去掉主成分" + mainComponent + "（均值最大的特征）后再拟合");
    }
    return result;
}

}  // namespace matfit
