#pragma once
// The legacy prediction file: one line per (true, predicted) pair with its absolute residual.
#include <string>
#include <vector>

#include "engine/fit_command.h"
#include "legacy/legacy_log.h"

namespace matfit {

/// Writes "预测结果.csv" into `folder` (OS file-name encoding), replacing an older file:
/// the GBK header "样本编号,真实值,预测值,绝对残差", then "i,true,predicted,|true − predicted|"
/// with "%.6f", "%.6f", "%.8f" numbers, every line ended by CR LF. Logs the outcome:
/// nothing to export, the file could not be opened, or the path and the row count.
void exportPredictions(const std::vector<PredictionPair>& predictions, const std::string& folder,
                       const LegacyLog& log);

}  // namespace matfit
