#pragma once
// "拟合": the columns from the start column on, the λ search, the final fit on all
// samples and the prediction pairs, with the log lines the user sees.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/commands/command_result.h"
#include "engine/commands/workspace.h"
#include "engine/data/row_selection.h"
#include "engine/model/prediction_pairs.h"
#include "engine/model/applicability_domain.h"
#include "engine/model/lambda_search.h"
#include "engine/model/ridge_model.h"

namespace matfit {

struct FitResult : CommandResult {
    std::int32_t startCol = 0;  ///< 0-based first feature column, as stored in the model
    LambdaGrid lambdaGrid = LambdaGrid::Default;  ///< the candidates the λ search tried
    double lambda = 0.0;        ///< the λ the search chose; 0 when it did not run
    std::vector<CvScore> cv;    ///< one score per λ candidate
    /// The line under the reason: where in the file the data stopped the fit (a row of
    /// another length, a value that is not finite), or for a bad start column the column
    /// typed and those there are, counted from 1; empty when unknown or the fit succeeded.
    std::string location;
    /// The largest λ whose CV error is within one standard error of the chosen one's.
    double lambdaOneSe = 0.0;
    /// The chosen λ or λ_1se is the smallest or largest candidate (RangeEdges).
    bool lambdaAtEdge = false;
    /// Per sample: the prediction of the fold model that held it out, at the chosen λ.
    std::vector<double> heldOut;
    /// The λ search's fold models at the chosen λ with their held-out residuals: what the
    /// CV+ prediction intervals take (FoldModel).
    std::vector<FoldModel> foldModels;
    /// Where the fitted rows lie, for telling new recipes inside from outside them.
    std::optional<ApplicabilityDomain> domain;
    /// R² and RMSE of the held-out predictions: how well the model predicts samples it
    /// was not fitted on. NaN when there are none. R² is not clamped: below 0 the model
    /// predicts worse than the mean.
    double cvR2 = 0.0;
    double cvRmse = 0.0;
    /// Every sample's features sum to about this total (e.g. 100 %), with the main
    /// component; empty otherwise.
    std::optional<ConstantSum> constantSum;

    // ---- what commitFit takes into the workspace ----
    /// The columns the fit took (or tried to take).
    ColumnSelection columns;
    /// The rows of those columns; null when none were taken.
    std::shared_ptr<const Matrix> featureRows;
    /// The new fit and its prediction pairs, when the outcome is Ok.
    std::shared_ptr<const RidgeFit> fit;
    std::shared_ptr<const std::vector<PredictionPair>> predictions;
    /// The samples the fit left out (0-based, ascending), the targets of the others and,
    /// when it left out any, the data set without them (Workspace::keptData).
    ExcludedRows excludedRows;
    std::shared_ptr<const std::vector<double>> targetValues;
    std::shared_ptr<const DataSet> keptData;
};

/// Fits the data of `workspace` (a copy: it runs on any thread and changes nothing) from
/// the 1-based column `startColumn` (as typed), leaving out the 0-based file columns
/// `excludedColumns` (those before the start column do not matter). The result says
/// what commitFit is to change; it extracts the feature rows from the loaded rows:
/// - a column outside the loaded ones gives BadStartColumn, rows of unequal length
///   RaggedRows (with the first such row's location); the reason is the extraction's
///   message, the location says it in 1-based columns or names the row, and nothing is
///   logged;
/// - leaving out every column gives NoFeatureLeft, with nothing logged;
/// - a value that is not finite in the fit's columns or the property is refused after
///   the "特征数" line, before the λ search: "拟合失败" and a "原因：" line locating the
///   first one, FitFailed with `predictions` kept;
/// - otherwise the steps are logged; a fit that produces no usable model (the system is
///   singular, coefficients not finite) logs "拟合失败" and gives FitFailed likewise; a
///   good one rebuilds `predictions` and logs the metrics, then "交叉验证R² = …,
///   交叉验证RMSE = …", after an extended search a line with its candidates and λ in six
///   significant digits, with columns left out a line naming them, when the features of
///   every sample sum to one total (constantFeatureSum) a "注意：" line on what that
///   means for the coefficients, and when λ or λ_1se is an end of the candidates a
///   "注意：" line on what that means and, after the default search, that the extended
///   one reaches further.
/// `grid` chooses the λ candidates: the default search as the fit always made it, or the
/// extended one (searchLambdaExtended) on the same folds.
/// `excludedRows` (0-based samples; those the data lacks do not matter) are left out as
/// if the file did not have their lines: the folds, the rows, the predictions and every
/// figure are those of the file without them, and after the lines above one more says
/// how many were left out. Leaving out every sample logs "拟合失败" and a "原因：" line,
/// FitFailed with `predictions` kept.
/// `progress` hears of each step: the folds of the λ search (of each of its passes), then
/// the final fit. When it
/// returns false the fit stops before the model changes: the outcome is Cancelled, the
/// log the one line "已取消拟合，保留之前的模型" (or, when the data loaded has no fit yet,
/// "已取消拟合，当前数据还没有拟合的模型"), and commitFit leaves the workspace as it was.
FitResult fitFromStartColumn(Workspace workspace, std::int32_t startColumn,
                             const std::vector<std::int32_t>& excludedColumns = {}, const StepProgress& progress = {},
                             LambdaGrid grid = LambdaGrid::Default, ExcludedRows excludedRows = {});

/// What a fit of `workspace` stopped by its progress gives, whenever it stopped.
FitResult cancelledFit(const Workspace& workspace);

/// Takes `result` into `workspace`, on the thread that owns it: a cancelled fit or one
/// refused for its memory changes nothing; otherwise the columns (the start column only,
/// when no feature is left) and the feature rows (none after a bad start column or
/// ragged rows) become the fit's, with the samples it left out and the targets of the
/// others, and a successful fit's model and prediction pairs become the current ones. Moves the fit out of `result`, which keeps its figures.
void commitFit(Workspace& workspace, FitResult& result);

/// fitFromStartColumn and commitFit in a row, for a front end that fits on its own thread.
FitResult fitInPlace(Workspace& workspace, std::int32_t startColumn,
                     const std::vector<std::int32_t>& excludedColumns = {}, const StepProgress& progress = {},
                     LambdaGrid grid = LambdaGrid::Default, ExcludedRows excludedRows = {});

/// Steps a fit with the default search reports to its progress: the λ search's folds and
/// the final fit. The extended search's further passes add their folds.
inline constexpr int kFitSteps = kFitFolds + 1;

}  // namespace matfit
