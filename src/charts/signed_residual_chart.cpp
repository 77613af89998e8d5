#include "charts/signed_residual_chart.h"

#include <cmath>
#include <utility>

#include "charts/chart_image.h"
#include "charts/chart_layout.h"
#include "charts/chart_text.h"
#include "charts/pixel_scatter_graph.h"

namespace matfit {
namespace {

const QColor kPointFill(0x00, 0x00, 0xFF);
const QColor kBeyondFill(0xFF, 0x00, 0x00);
const QColor kPointOutline(0x00, 0x00, 0x00);
const QColor kZeroColour(0x40, 0x40, 0x40);
const QColor kBandColour(0xFF, 0x8C, 0x00);

PixelScatterGraph* addPoints(QCustomPlot& chart, const QString& title, const QColor& fill,
                             QVector<QCPGraphData> data) {
    auto* points = new PixelScatterGraph(chart.xAxis, chart.yAxis);
    points->setName(title);
    points->setLineStyle(QCPGraph::lsNone);
    points->setPen(QPen(fill));
    points->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssCircle, QPen(kPointOutline, 1), fill, 5));
    points->setPoints(std::move(data));
    return points;
}

}  // namespace

QString signedResidualCaption(const SignedResidualFigures& figures) {
    return QStringLiteral("RMSE = %1，超出±2·RMSE的样本：%2个")
        .arg(significantText(figures.rmse))
        .arg(figures.beyondBand.size());
}

bool plotSignedResidualChart(QCustomPlot& chart, const SignedResidualFigures& figures, const QString& targetProperty) {
    clearChart(chart);
    setImageCaption(chart, QString());
    chart.setToolTip(QString());
    QCPTextElement* title = titleAndLegendRows(chart, LegendPlace::Bottom);
    setPointSize(*chart.legend, 9);
    if (!figures.hasPoints) {
        chart.replot();
        return false;
    }
    useWindowBackground(chart);

    const double band = 2.0 * figures.rmse;
    QVector<QCPGraphData> inside, beyond;
    for (std::size_t i = 0; i < figures.predicted.size(); ++i) {
        const double x = figures.predicted[i], y = figures.residual[i];
        if (!std::isfinite(x) || !std::isfinite(y)) continue;
        (std::abs(y) > band ? beyond : inside).append(QCPGraphData(x, y));
    }
    addPoints(chart, kSignedResidualPointsTitle, kPointFill, std::move(inside));
    if (!beyond.isEmpty()) addPoints(chart, kBeyondBandPointsTitle, kBeyondFill, std::move(beyond));

    const AxisRange x = drawableRange(figures.x);
    const AxisRange y = drawableRange(figures.y);
    addStraightLine(chart, kZeroLineTitle, QPen(kZeroColour, 1, Qt::SolidLine), {x.lo, 0.0}, {x.hi, 0.0});
    if (std::isfinite(band)) {
        const QPen bandPen(kBandColour, 2, Qt::DashLine);
        addStraightLine(chart, kBandLineTitle, bandPen, {x.lo, band}, {x.hi, band});
        // One legend entry for the pair of lines.
        addStraightLine(chart, kBandLineTitle, bandPen, {x.lo, -band}, {x.hi, -band})->removeFromLegend();
    }

    const QString caption = signedResidualCaption(figures);
    chart.setToolTip(caption);
    setImageCaption(chart, caption);
    title->setText(targetProperty + QStringLiteral("：残差 vs 预测值"));
    setUpAxis(*chart.xAxis, QStringLiteral("预测值"), x);
    setUpAxis(*chart.yAxis, QStringLiteral("残差（真实值 − 预测值）"), y);
    chart.legend->setVisible(true);
    chart.replot();
    return true;
}

}  // namespace matfit
