#pragma once
// The true-versus-predicted scatter chart: the points, the ideal line y = x and the
// least-squares line of the predictions, on one common range for both axes.
#include <QString>

#include <qcustomplot.h>

#include <vector>

#include "charts/chart_report.h"
#include "engine/model/prediction_pairs.h"

namespace matfit {

/// Series titles, in legend order.
inline const QString kScatterPointsTitle = QStringLiteral("真实值 vs 预测值");
inline const QString kIdealLineTitle = QStringLiteral("理想拟合线");
inline const QString kFittedLineTitle = QStringLiteral("实际拟合线");

struct ScatterChartOutcome {
    bool drawn = false;  ///< false: no predictions, the chart was only cleared
    /// For the hint label; also set as the chart's tooltip and image caption. Empty when
    /// not drawn.
    QString hint;
};

/// Clears `chart` and, for a non-empty `predictions`, draws the three series (the fitted
/// line only when it exists, i.e. the true values are not all equal), titles the chart
/// "<targetProperty>：真实值 vs 预测值（含拟合线）" and logs the line's equation and R².
/// With no predictions it logs "无法绘制散点图：无预测数据！".
ScatterChartOutcome plotScatterChart(QCustomPlot& chart, const std::vector<PredictionPair>& predictions,
                                     const QString& targetProperty, const ChartLogFn& log);

}  // namespace matfit
