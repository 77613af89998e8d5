#include "engine/commands/fit_command.h"

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <variant>

#include "engine/commands/failure_detail.h"
#include "engine/commands/feature_columns.h"
#include "engine/commands/out_of_memory.h"
#include "engine/commands/start_column.h"
#include "engine/data/data_flaws.h"
#include "engine/data/row_selection.h"
#include "engine/model/model_checks.h"
#include "engine/text/float_text.h"
#include "engine/text/number_text.h"
#include "engine/platform/available_memory.h"
#include "engine/platform/blas_threads.h"
#include "engine/numerics/ridge_equations.h"

namespace matfit {
namespace {

/// Roughly the memory a fit of `rows` × `features` needs at least: the rows of its
/// columns unless it takes every column as loaded (then it reads the loaded rows), one
/// fold's standardised test rows and system (the λ search runs more folds at once only
/// where memory allows), and the per-sample results.
std::size_t fitMemoryNeeded(std::size_t rows, std::size_t features, bool takesEveryColumn) {
    constexpr std::size_t kRowOverhead = 48;  // a row's vector and its heap block
    constexpr std::size_t kPerSampleResults = 8;  // predictions, residuals, held-out values, pairs
    const std::size_t value = sizeof(double);
    // With 8-byte doubles, 1000 rows of 10 features cost 1000 × (80 + 48) = 128000 bytes here, and
    // nothing when the loaded rows are used as they are.
    const std::size_t takingColumns = takesEveryColumn ? 0 : rows * (features * value + kRowOverhead);
    return takingColumns + rows / kFitFolds * features * value + ridgeEquationsBytes(rows, features) +
           rows * kPerSampleResults * value;
}

/// λ as the notes write it: in significant digits, as small and large as the extended
/// search goes ("%f" shows 1e-9 as 0.000000).
std::string lambdaText(double lambda) { return floatToStrGeneral(lambda, kSignificantDigits, "."); }

/// The "注意：" line when the chosen λ or λ_1se lies at an end of the candidates `scores`
/// of `grid`; empty otherwise.
std::string rangeEdgeNote(const std::vector<CvScore>& scores, double lambdaMin, double lambdaOneSe, LambdaGrid grid) {
    const RangeEdges edges = rangeEdges(scores, lambdaMin, lambdaOneSe);
    if (!edges.any()) return {};
    const bool extended = grid == LambdaGrid::Extended;
    std::vector<std::string> facts;
    if (edges.minAtSmallest) {
        facts.push_back("最优λ = " + lambdaText(lambdaMin) + "是最小的候选值：" +
                        (extended ? "数据几乎不需要收缩，模型接近不加收缩的最小二乘拟合"
                                  : "数据需要的收缩可能比该范围提供的更少，更小的λ也许更好"));
    }
    if (edges.minAtLargest) {
        facts.push_back("最优λ = " + lambdaText(lambdaMin) + "是最大的候选值：" +
                        (extended ? "特征几乎不能解释目标量，模型接近只取目标量的平均值"
                                  : "数据需要的收缩可能比该范围提供的更多，更大的λ也许更好"));
    } else if (edges.oneSeAtLargest) {
        facts.push_back("λ_1se = " + lambdaText(lambdaOneSe) + "是最大的候选值：" +
                        (extended ? "只取目标量平均值的模型也差不多一样好" : "更大的λ可能同样好"));
    }
    std::string note = "注意：λ搜索范围" + lambdaText(scores.front().lambda) + "~" + lambdaText(scores.back().lambda) +
                       (extended ? "（扩展搜索，已到边界）" : "") + "：";
    for (std::size_t i = 0; i < facts.size(); ++i) note += (i == 0 ? "" : "；") + facts[i];
    if (!extended) note += "；可用扩展λ搜索（对数等距、范围更宽）再拟合";
    return note;
}

/// `result` refused for the value `location` names, which the fit cannot use.
FitResult fitFailedAt(FitResult result, const std::string& location) {
    result.outcome = Outcome::FitFailed;
    result.location = location;
    result.log.push_back("拟合失败");
    result.log.push_back("原因：" + location);
    result.reason = "拟合失败：" + location;
    return result;
}

struct FinalFit {
    std::optional<RidgeFit> fit;
    std::optional<ApplicabilityDomain> domain;
    std::optional<ConstantSum> featureSum;  ///< constantFeatureSum of the rows
};

/// The fit of `rows` at `lambda`, its applicability domain and the rows' shared feature
/// total. They share the scaling and, when the fit solves the normal equations, ZᵀZ;
/// the wide forms hold no ZᵀZ of their own, and the domain waits until the fit has let
/// go of their memory. The scaling and the normal equations come from `search` when it
/// summed them in its walks over the rows.
FinalFit finalFit(const Matrix& rows, const std::vector<double>& targets, double lambda, LambdaSearch& search) {
    FinalFit finished;
    if (!fittable(rows, targets)) {
        finished.fit = fitRidge(rows, targets, lambda);
        finished.domain = applicabilityDomain(rows, lambda);
        finished.featureSum = constantFeatureSum(rows);
        return finished;
    }
    const RowSelection all{&rows};
    const Scaling features =
        search.rowsScaling ? std::move(*search.rowsScaling) : featureScaling(all, rows.front().size());
    const Scaling labels = labelScaling(targets);
    RidgeEquations equations = search.rowsEquations ? RidgeEquations(std::move(*search.rowsEquations))
                                                    : ridgeEquations(all, targets, features, labels);
    finished.featureSum = constantFeatureSum(rows, features.mean);
    const auto* normal = std::get_if<NormalEquations>(&equations);
    if (normal) finished.domain = applicabilityDomain(rows, features, *normal, lambda, finished.featureSum);
    finished.fit = fitRidge(rows, targets, lambda, features, labels, std::move(equations));
    if (!normal) finished.domain = applicabilityDomain(rows, features, lambda, finished.featureSum);
    return finished;
}

FitResult fitSteps(const Workspace& workspace, const ColumnSelection& columns, LambdaGrid grid,
                   const StepProgress& progress) {
    static const DataSet kNoData;
    const DataSet& data = workspace.data ? *workspace.data : kNoData;
    FitResult result;
    result.startCol = columns.start_col;
    // Until the columns are known to fit, the excluded ones stay those of the fit before.
    result.columns = ColumnSelection{result.startCol, workspace.columns.excluded_columns};
    try {
        result.featureRows = takeColumns(workspace.data, columns);
    } catch (const std::invalid_argument& error) {
        result.outcome = Outcome::BadStartColumn;
        result.reason = error.what();
        if (!data.rows.empty())
            result.location = startColumnRangeText(oneBasedColumn(result.startCol), data.rows.front().size());
        return result;
    } catch (const std::runtime_error& error) {
        result.outcome = Outcome::RaggedRows;
        result.reason = error.what();
        result.location = firstRaggedRow(data).value_or(std::string());
        return result;
    }
    const Matrix& rows = *result.featureRows;
    const std::vector<double>& targets = workspace.targets();
    if (rows.front().empty()) {
        result.outcome = Outcome::NoFeatureLeft;
        result.reason = "特征开始列起的特征列都已排除，没有可拟合的特征";
        return result;
    }
    result.columns = columns;
    const std::vector<std::int32_t>& excluded = columns.excluded_columns;
    const FailureDetail detail;
    std::vector<std::string>& log = result.log;
    const auto excludedNamed = static_cast<std::int64_t>(
        std::count_if(excluded.begin(), excluded.end(),
                      [&](std::int32_t column) { return static_cast<std::size_t>(column) < data.featureNames.size(); }));
    log.push_back("特征数" + std::to_string(static_cast<std::int64_t>(data.featureNames.size()) - result.startCol -
                                             excludedNamed));
    // A value that is not finite would make every λ candidate fail: refuse before the search.
    if (const std::optional<std::string> flaw = firstNonFiniteFitValue(data, rows, columns)) {
        return fitFailedAt(std::move(result), *flaw);
    }
    log.push_back("计算中...");
    log.push_back("找最优λ中......");

    // The search's folds count as kFitFolds steps, as many as the default search has;
    // each further pass of the extended search adds its folds; the final fit is the last.
    int searchSteps = kFitFolds;
    StepProgress searchProgress;
    if (progress) {
        searchProgress = [&](int done, int total) {
            searchSteps = std::max(searchSteps, total);
            return progress(done, searchSteps + 1);
        };
    }
    LambdaSearch search =
        grid == LambdaGrid::Extended
            ? searchLambdaExtended(rows, targets, kFitFolds, searchProgress)
            : searchLambda(rows, targets, kFitFolds, kFitLambdaLo, kFitLambdaHi, kFitLambdaSteps, searchProgress);
    if (search.cancelled) return cancelledFit(workspace);
    result.lambdaGrid = grid;
    result.lambda = search.lambda;
    result.cv = std::move(search.scores);
    result.lambdaOneSe = lambdaOneSe(result.cv, result.lambda);
    result.lambdaAtEdge = rangeEdges(result.cv, result.lambda, result.lambdaOneSe).any();
    result.heldOut = std::move(search.heldOut);
    result.foldModels = std::move(search.foldModels);
    log.push_back("最优λ = " + formatFixed(result.lambda, 6));
    log.push_back("拟合中......");

    FinalFit finished = finalFit(rows, targets, result.lambda, search);
    std::optional<RidgeFit>& fit = finished.fit;
    result.domain = std::move(finished.domain);
    if (!fit) {
        log.push_back("拟合失败");
        result.outcome = Outcome::FitFailed;
        result.reason = detail.reason("拟合失败");
        return result;
    }
    // The final fit is a step of its own: a stop asked for during it still counts.
    if (progress && !progress(searchSteps + 1, searchSteps + 1)) return cancelledFit(workspace);
    const RidgeModel& model = fit->model;
    result.predictions = std::make_shared<const std::vector<PredictionPair>>(fillPredictions(targets, rows, model.coef));
    log.push_back("拟合优度R² = " + formatFixed(model.r2, 6));
    log.push_back("MSE = " + formatFixed(model.mse, 6));
    log.push_back("RMSE = " + formatFixed(model.rmse, 6));
    const HeldOutAccuracy accuracy = heldOutAccuracy(result.heldOut, targets);
    result.cvR2 = accuracy.r2;
    result.cvRmse = accuracy.rmse;
    log.push_back("交叉验证R² = " + formatFixed(result.cvR2, 6) + ", 交叉验证RMSE = " + formatFixed(result.cvRmse, 6));
    if (grid == LambdaGrid::Extended) {
        log.push_back("扩展λ搜索：" + std::to_string(result.cv.size()) + "个对数等距候选值（" +
                      lambdaText(result.cv.front().lambda) + "~" + lambdaText(result.cv.back().lambda) + "），最优λ = " +
                      lambdaText(result.lambda) + "，λ_1se = " + lambdaText(result.lambdaOneSe));
    }
    if (!workspace.excludedRows.empty()) log.push_back(excludedRowsLine(workspace.excludedRows, targets.size()));
    if (!excluded.empty()) {
        log.push_back("未参与拟合的特征：" +
                      columnNames(data, std::vector<std::size_t>(excluded.begin(), excluded.end()), workspace.codec));
    }
    if (const std::optional<ConstantSum>& sum = finished.featureSum) {
        result.constantSum = sum;
        const std::string mainComponent =
            columnName(data, fileColumnOf(result.startCol, excluded, sum->largestMeanColumn), workspace.codec);
        log.push_back("注意：每个样本的特征之和都约为" + formatFixed(sum->total, 2) +
                      "（如成分百分比）：单个系数不唯一，只有系数之差是确定的，且随数据行的顺序而变；"
                      "建议去掉主成分" + mainComponent + "（均值最大的特征）后再拟合");
    }
    if (const std::string note = rangeEdgeNote(result.cv, result.lambda, result.lambdaOneSe, grid); !note.empty())
        log.push_back(note);
    result.fit = std::make_shared<const RidgeFit>(std::move(*fit));
    return result;
}

/// `workspace` as if its file had not had the lines of the samples `excludedRows`
/// (0-based, ascending, within the data): its data set and targets those of the others,
/// which the fit then takes as a loaded file's, folds included.
Workspace withoutSamples(Workspace workspace, ExcludedRows excludedRows) {
    if (!workspace.data) return workspace;
    if (!excludedRows.empty()) workspace.data = withoutRows(*workspace.data, excludedRows);
    workspace.targetValues = std::shared_ptr<const std::vector<double>>(workspace.data, &workspace.data->targets);
    workspace.keptData = excludedRows.empty() ? nullptr : workspace.data;
    workspace.excludedRows = std::move(excludedRows);
    return workspace;
}

}  // namespace

FitResult fitFromStartColumn(Workspace workspace, std::int32_t startColumn,
                             const std::vector<std::int32_t>& excludedColumns, const StepProgress& progress,
                             LambdaGrid grid, ExcludedRows excludedRows) {
    const std::size_t rows = workspace.data ? workspace.data->rows.size() : 0;
    const std::size_t columns = workspace.data ? workspace.data->featureNames.size() : 0;
    const std::int32_t startCol = zeroBasedColumn(startColumn);
    const ColumnSelection selection{startCol, excludedFromStart(startCol, excludedColumns)};
    excludedRows = excludedRowsWithin(std::move(excludedRows), rows);
    const std::size_t keptRows = rows - excludedRows.size();
    // Every fit calls LAPACK (the applicability domain at least): without OpenBLAS's buffer
    // mapped beforehand, a call would retry for it for ever.
    const bool blasReady = mapBlasBuffer();
    std::size_t needed =
        fitMemoryNeeded(keptRows, columns, selection.takesEveryColumn()) + (blasReady ? 0 : kBlasBufferBytes);
    // Leaving out rows copies the others into a data set of their own.
    if (!excludedRows.empty()) needed += keptRows * loadedRowBytes(columns + 1);
    const std::optional<std::size_t> available = availableMemory();
    if (!blasReady || (available && needed > *available)) {
        FitResult refused = outOfMemory<FitResult>("拟合", needed);  // before anything changed
        refused.startCol = workspace.columns.start_col;
        return refused;
    }
    if (rows > 0 && excludedRows.size() == rows) {
        FitResult refused;
        refused.startCol = startCol;
        refused.columns = workspace.columns;
        refused.featureRows = workspace.featureRows;
        refused.excludedRows = workspace.excludedRows;
        refused.targetValues = workspace.targetValues;
        refused.keptData = workspace.keptData;
        return fitFailedAt(std::move(refused), "所有数据行都未参与拟合，没有可拟合的样本");
    }
    FitResult result = reportingOutOfMemory<FitResult>("拟合", needed, [&] {
        const Workspace kept = withoutSamples(workspace, std::move(excludedRows));
        FitResult fitted = fitSteps(kept, selection, grid, progress);
        fitted.excludedRows = kept.excludedRows;
        fitted.targetValues = kept.targetValues;
        fitted.keptData = kept.keptData;
        return fitted;
    });
    // A stop is judged against the workspace as it was: whether it has a fit of this data.
    if (result.outcome == Outcome::Cancelled) return cancelledFit(workspace);
    if (result.outcome == Outcome::OutOfMemory) result.startCol = workspace.columns.start_col;
    return result;
}

FitResult cancelledFit(const Workspace& workspace) {
    FitResult stopped;
    stopped.outcome = Outcome::Cancelled;
    // After a new load the model before belongs to the earlier data.
    const bool fitOfThisData = workspace.fit && workspace.data && workspace.fitData.lock() == workspace.data;
    stopped.log = {fitOfThisData ? "已取消拟合，保留之前的模型" : "已取消拟合，当前数据还没有拟合的模型"};
    stopped.reason = stopped.log.front();
    stopped.startCol = workspace.columns.start_col;
    return stopped;
}

void commitFit(Workspace& workspace, FitResult& result) {
    if (result.outcome == Outcome::Cancelled || result.outcome == Outcome::OutOfMemory) return;
    workspace.columns = result.columns;
    workspace.featureRows = std::move(result.featureRows);
    if (result.targetValues) {
        workspace.targetValues = std::move(result.targetValues);
        workspace.excludedRows = std::move(result.excludedRows);
        workspace.keptData = std::move(result.keptData);
    }
    if (result.outcome != Outcome::Ok) return;
    workspace.fit = std::move(result.fit);
    workspace.fitFeatureSum = result.constantSum;
    workspace.fitData = workspace.data;
    workspace.predictions = std::move(result.predictions);
}

FitResult fitInPlace(Workspace& workspace, std::int32_t startColumn, const std::vector<std::int32_t>& excludedColumns,
                     const StepProgress& progress, LambdaGrid grid, ExcludedRows excludedRows) {
    FitResult result =
        fitFromStartColumn(workspace, startColumn, excludedColumns, progress, grid, std::move(excludedRows));
    commitFit(workspace, result);
    return result;
}

}  // namespace matfit
