#include "engine/commands/fit_command.h"

#include <algorithm>
#include <stdexcept>

#include "engine/commands/failure_detail.h"
#include "engine/commands/feature_columns.h"
#include "engine/commands/out_of_memory.h"
#include "engine/commands/start_column.h"
#include "engine/data/data_flaws.h"
#include "engine/model/model_checks.h"
#include "engine/text/number_text.h"
#include "engine/platform/available_memory.h"
#include "engine/numerics/ridge_equations.h"

namespace matfit {
namespace {

/// A fit that stopped before it changed the model: the model's columns and
/// `featureRows` go back to those of the fit before, so that its model still matches them.
FitResult stoppedFit(Workspace& workspace, FitResult stopped, std::int32_t previousStart,
                     const std::vector<std::int32_t>& previousExcluded) {
    RidgeReg& model = workspace.model;
    model.start_col = previousStart;
    model.excluded_columns = previousExcluded;
    try {
        model.extractColumns(workspace.featureRows, previousStart, previousExcluded);
    } catch (const std::exception&) {
        // The fit before could not take its columns either: it left no rows.
    }
    stopped.startCol = previousStart;
    return stopped;
}

/// Roughly the memory a fit of `rows` × `features` needs at least: what taking the
/// columns adds to the rows `fitRows` holds already (after a load, as many values as
/// the data set has: nothing), one fold's standardised test rows and system (the λ
/// search runs more folds at once only where memory allows), and the per-sample results.
std::size_t fitMemoryNeeded(std::size_t rows, std::size_t features, const Matrix& fitRows) {
    constexpr std::size_t kRowOverhead = 48;  // a row's vector and its heap block
    constexpr std::size_t kPerSampleResults = 8;  // predictions, residuals, held-out values, pairs
    const std::size_t value = sizeof(double);
    const std::size_t heldRows = std::min(rows, fitRows.size());
    const std::size_t heldValues = fitRows.empty() ? 0 : fitRows.front().size();
    const std::size_t takingColumns = (rows - heldRows) * (features * value + kRowOverhead) +
                                      heldRows * (features > heldValues ? (features - heldValues) * value : 0);
    return takingColumns + rows / kFitFolds * features * value + ridgeEquationsBytes(rows, features) +
           rows * kPerSampleResults * value;
}

FitResult fitSteps(Workspace& workspace, std::int32_t startColumn, const std::vector<std::int32_t>& excludedColumns,
                   const StepProgress& progress, std::int32_t previousStart,
                   const std::vector<std::int32_t>& previousExcluded) {
    RidgeReg& model = workspace.model;
    FitResult result;
    result.startCol = zeroBasedColumn(startColumn);
    model.start_col = result.startCol;
    const std::vector<std::int32_t> excluded = excludedFromStart(result.startCol, excludedColumns);
    try {
        model.extractColumns(workspace.featureRows, result.startCol, excluded);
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
    if (workspace.featureRows.front().empty()) {
        result.outcome = Outcome::NoFeatureLeft;
        result.reason = "特征开始列起的特征列都已排除，没有可拟合的特征";
        return result;
    }
    model.excluded_columns = excluded;
    const FailureDetail detail;
    std::vector<std::string>& log = result.log;
    const auto excludedNamed = static_cast<std::int64_t>(
        std::count_if(excluded.begin(), excluded.end(),
                      [&](std::int32_t column) { return static_cast<std::size_t>(column) < model.feature_names.size(); }));
    log.push_back("特征数" + std::to_string(static_cast<std::int64_t>(model.feature_names.size()) - result.startCol -
                                             excludedNamed));
    log.push_back("计算中...");
    log.push_back("找最优λ中......");

    const auto cancelled = [&] {
        FitResult stopped;
        stopped.outcome = Outcome::Cancelled;
        stopped.log = {"已取消拟合，保留之前的模型"};
        stopped.reason = stopped.log.front();
        return stoppedFit(workspace, std::move(stopped), previousStart, previousExcluded);
    };
    const StepProgress searchProgress =
        progress ? StepProgress([&](int done, int) { return progress(done, kFitSteps); }) : StepProgress();
    LambdaSearch search = searchLambda(workspace.featureRows, workspace.targetValues, kFitFolds, kFitLambdaLo,
                                       kFitLambdaHi, kFitLambdaSteps, searchProgress);
    if (search.cancelled) return cancelled();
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
        result.location = firstNonFiniteValue(model, static_cast<std::size_t>(result.startCol)).value_or(std::string());
        if (result.location.empty()) {
            result.reason = detail.reason("拟合失败");
        } else {
            log.push_back("原因：" + result.location);
            result.reason = "拟合失败：" + result.location;
        }
        return result;
    }
    if (progress) progress(kFitSteps, kFitSteps);
    workspace.predictions = fillPredictions(workspace.targetValues, workspace.featureRows, model.coef);
    log.push_back("拟合优度R² = " + formatFixed(model.r2, 6));
    log.push_back("MSE = " + formatFixed(model.mse, 6));
    log.push_back("RMSE = " + formatFixed(model.rmse, 6));
    const HeldOutAccuracy accuracy = heldOutAccuracy(result.heldOut, workspace.targetValues);
    result.cvR2 = accuracy.r2;
    result.cvRmse = accuracy.rmse;
    log.push_back("交叉验证R² = " + formatFixed(result.cvR2, 6) + ", 交叉验证RMSE = " + formatFixed(result.cvRmse, 6));
    if (!excluded.empty()) {
        log.push_back("未参与拟合的特征：" +
                      columnNames(model, std::vector<std::size_t>(excluded.begin(), excluded.end()), workspace.codec));
    }
    if (const std::optional<ConstantSum> sum = constantFeatureSum(workspace.featureRows)) {
        result.constantSum = sum->total;
        const std::string mainComponent =
            columnName(model, fileColumnOf(result.startCol, excluded, sum->largestMeanColumn), workspace.codec);
        log.push_back("注意：每个样本的特征之和都约为" + formatFixed(sum->total, 2) +
                      "（如成分百分比）：单个系数不唯一，只有系数之差是确定的，且随数据行的顺序而变；"
                      "建议去掉主成分" + mainComponent + "（均值最大的特征）后再拟合");
    }
    return result;
}

}  // namespace

FitResult fitFromStartColumn(Workspace& workspace, std::int32_t startColumn,
                             const std::vector<std::int32_t>& excludedColumns, const StepProgress& progress) {
    const RidgeReg& model = workspace.model;
    const std::int32_t previousStart = model.start_col;
    const std::vector<std::int32_t> previousExcluded = model.excluded_columns;
    const std::size_t rows = model.X_data.size();
    const std::size_t columns = model.feature_names.size();
    const std::size_t needed = fitMemoryNeeded(rows, columns, workspace.featureRows);
    if (const std::optional<std::size_t> available = availableMemory(); available && needed > *available) {
        FitResult refused = outOfMemory<FitResult>("拟合", needed);  // before anything changed
        refused.startCol = previousStart;
        return refused;
    }
    FitResult result = reportingOutOfMemory<FitResult>("拟合", needed, [&] {
        return fitSteps(workspace, startColumn, excludedColumns, progress, previousStart, previousExcluded);
    });
    // The allocation failed midway, perhaps after the new columns were taken.
    if (result.outcome == Outcome::OutOfMemory)
        return stoppedFit(workspace, std::move(result), previousStart, previousExcluded);
    return result;
}

}  // namespace matfit
