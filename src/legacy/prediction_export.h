#pragma once
// The legacy prediction file: one line per (true, predicted) pair with its absolute residual.
#include <string>
#include <vector>

#include "engine/model/prediction_pairs.h"
#include "legacy/legacy_log.h"

namespace matfit {

/// Writes "预测结果.csv" into `folder` (OS file-name encoding), replacing an older file:
/// the GBK header "样本编号,真实值,预测值,绝对残差", then "i,true,predicted,|true − predicted|"
/// with "%.6f", "%.6f", "%.8f" numbers, every line ended by CR LF. The file is replaced
/// only once the new one is complete; a failure leaves the older file as it was. Logs the
/// outcome: nothing to export, the file could not be opened ("无法打开文件：" + path),
/// writing failed ("导出失败：…", "导出CSV失败：…"), or the path and the row count.
void exportPredictions(const std::vector<PredictionPair>& predictions, const std::string& folder,
                       const LegacyLog& log);

}  // namespace matfit
