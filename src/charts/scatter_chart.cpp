#include "charts/scatter_chart.h"

#include <utility>

#include "charts/chart_image.h"
#include "charts/chart_layout.h"
#include "charts/chart_text.h"
#include "charts/pattern_ticker.h"
#include "charts/pixel_scatter_graph.h"
#include "engine/charts/chart_math.h"

namespace matfit {
namespace {

const QColor kPointFill(0x00, 0x00, 0xFF);
const QColor kPointOutline(0x00, 0x00, 0x00);
const QColor kIdealColour(0xFF, 0x00, 0x00);
const QColor kFittedColour(0x00, 0x80, 0x00);

}  // namespace

ScatterChartOutcome plotScatterChart(QCustomPlot& chart, const std::vector<PredictionPair>& predictions,
                                     const QString& targetProperty, const ChartLogFn& log) {
    const auto say = [&log](const QString& line) {
        if (log) log(line);
    };
    clearChart(chart);
    setImageCaption(chart, QString());
    QCPTextElement* title = titleAndLegendRows(chart, LegendPlace::Bottom);
    setPointSize(*chart.legend, 9);
    if (predictions.empty()) {
        say(QStringLiteral("无法绘制散点图：无预测数据！"));
        chart.replot();
        return {};
    }

    const PredictionLine fit = fitPredictionLine(predictions);
    const AxisRange range = drawableRange(commonAxisRange(predictions));
    useWindowBackground(chart);

    // Many points: a graph without line, one scatter style for all. The graph sorts
    // its data by key, which does not matter for a scatter.
    auto* points = new PixelScatterGraph(chart.xAxis, chart.yAxis);
    points->setName(kScatterPointsTitle);
    points->setLineStyle(QCPGraph::lsNone);
    points->setPen(QPen(kPointFill));
    points->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssCircle, QPen(kPointOutline, 1), kPointFill, 5));
    QVector<QCPGraphData> data;
    data.reserve(static_cast<qsizetype>(predictions.size()));
    for (const PredictionPair& p : predictions) data.append(QCPGraphData(p.trueValue, p.predictedValue));
    points->setPoints(std::move(data));

    addStraightLine(chart, kIdealLineTitle, QPen(kIdealColour, 2, Qt::DashLine), {range.lo, range.lo},
                    {range.hi, range.hi});

    QString hint;
    if (fit.defined) {
        hint = QStringLiteral("实际拟合线 (y=%1x+%2, R²=%3)")
                   .arg(fixedSixText(fit.slope), fixedSixText(fit.intercept), fixedSixText(fit.r2));
        addStraightLine(chart, kFittedLineTitle, QPen(kFittedColour, 2, Qt::SolidLine),
                        {range.lo, fit.slope * range.lo + fit.intercept}, {range.hi, fit.slope * range.hi + fit.intercept});
    } else {
        hint = QStringLiteral("实际拟合线无法计算：所有真实值相同");
    }
    chart.setToolTip(hint);
    // On screen the window shows the hint in a label over the chart; images carry it themselves.
    setImageCaption(chart, hint);

    title->setText(targetProperty + QStringLiteral("：真实值 vs 预测值（含拟合线）"));
    setUpAxis(*chart.xAxis, QStringLiteral("真实值"), range);
    setUpAxis(*chart.yAxis, QStringLiteral("预测值"), range);
    chart.legend->setVisible(true);
    chart.replot();

    say(QStringLiteral("=== 拟合线参数 ==="));
    if (fit.defined) {
        say(QStringLiteral("实际拟合线方程：y = %1 * x + %2").arg(fixedSixText(fit.slope), fixedSixText(fit.intercept)));
        say(QStringLiteral("拟合线R² = %1（越接近1，拟合效果越好）").arg(fixedSixText(fit.r2)));
        say(QStringLiteral("散点图绘制完成（含理想线+实际拟合线）！"));
    } else {
        say(hint);
        say(QStringLiteral("散点图绘制完成（含理想线）！"));
    }
    return {true, hint};
}

}  // namespace matfit
