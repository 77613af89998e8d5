#pragma once
// The distribution chart of the relative residuals: 15 bars with their sample counts
// and, on a right axis fixed to 0…100, the line of cumulative percentages.
#include <QString>

#include <qcustomplot.h>

#include <vector>

#include "charts/chart_report.h"

namespace matfit {

inline const QString kBinCountsTitle = QStringLiteral("分段样本数");
inline const QString kCumulativeTitle = QStringLiteral("累计百分比");

/// Clears `chart` and draws the distribution of `relResiduals` (percent) with a mark
/// over every bar and line point. Returns true when the chart was drawn completely.
/// Failures, reported through `report`: an empty vector logs "相对残差向量为空！" and
/// leaves the titles as they were; no value above 1e-8 shows the binning's message,
/// logs "分段统计失败！" and leaves only the chart title "相对残差分布图".
bool plotResidualChart(QCustomPlot& chart, const std::vector<double>& relResiduals, const ChartReport& report);

}  // namespace matfit
