#pragma once
// "拟合": the columns from the start column on, the λ search, the final fit on all
// samples and the prediction pairs, with the log lines the user sees.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/commands/command_result.h"
#include "engine/commands/workspace.h"
#include "engine/lambda_search.h"

namespace matfit {

struct FitResult : CommandResult {
    std::int32_t startCol = 0;  ///< 0-based first feature column, as stored in the model
    double lambda = 0.0;        ///< the λ the search chose; 0 when it did not run
    std::vector<CvScore> cv;    ///< one score per λ candidate
    /// Where in the file the data stopped the fit (a row of another length, a value that
    /// is not finite); empty when that is unknown or the fit succeeded.
    std::string location;
};

/// Fits from the 1-based column `startColumn` (as typed). Sets the model's start_col,
/// then extracts `featureRows` from the loaded rows:
/// - a column outside the loaded ones gives BadStartColumn, rows of unequal length
///   RaggedRows (with the first such row's location); the reason is the extraction's
///   message and nothing is logged;
/// - otherwise the steps are logged; a fit that produces no usable model (no valid
///   sample, coefficients missing or not finite) logs "拟合失败", then a "原因：" line
///   locating the first value that is not finite when there is one, and gives FitFailed
///   with `predictions` kept; a good one rebuilds `predictions` and logs the metrics.
FitResult fitFromStartColumn(Workspace& workspace, std::int32_t startColumn);

}  // namespace matfit
