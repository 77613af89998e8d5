#include "charts/cv_curve_chart.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "charts/chart_layout.h"
#include "charts/chart_text.h"
#include "charts/pattern_ticker.h"

namespace matfit {
namespace {

const QColor kMeanColour(0x00, 0x00, 0xFF);
const QColor kBandColour(0x00, 0x00, 0xFF, 0x30);
const QColor kMinColour(0xFF, 0x00, 0x00);
const QColor kOneSeColour(0x00, 0x80, 0x00);
const QColor kLabelBackground(0xFF, 0xFF, 0xFF, 0xC0);

/// Head room over the band for the marker labels, and room under it, as shares of its height.
constexpr double kTopRoom = 0.25;
constexpr double kBottomRoom = 0.05;

/// Pixels between the two stacked marker labels.
constexpr double kLabelGap = 2;

/// A vertical dashed line at `lambda` over the whole plot.
void addMarkerLine(QCustomPlot& chart, double lambda, const QColor& colour) {
    auto* line = new QCPItemStraightLine(&chart);
    line->setPen(QPen(colour, 2, Qt::DashLine));
    line->point1->setCoords(lambda, 0.0);
    line->point2->setCoords(lambda, 1.0);
}

/// The label of the marker line at `lambda`, near the top: right of the line in the left
/// half of the plot, left of it in the right half. A label given as `above` gets this
/// one stacked under it, so that two markers at nearly the same λ stay readable at any
/// height of the plot. Added after both lines, so that no line runs over a label.
QCPItemText* addMarkerLabel(QCustomPlot& chart, double lambda, const QString& name, const QColor& colour,
                            QCPItemText* above) {
    auto* label = new QCPItemText(&chart);
    label->position->setTypeX(QCPItemPosition::ptPlotCoords);
    label->position->setAxes(chart.xAxis, chart.yAxis);
    label->position->setAxisRect(chart.axisRect());
    if (above) {
        label->position->setTypeY(QCPItemPosition::ptAbsolute);
        label->position->setParentAnchorY(above->bottom);
        label->position->setCoords(lambda, kLabelGap);
    } else {
        label->position->setTypeY(QCPItemPosition::ptAxisRectRatio);
        label->position->setCoords(lambda, 0.02);
    }
    const QCPRange shown = chart.xAxis->range();
    const bool leftHalf = chart.xAxis->scaleType() == QCPAxis::stLogarithmic
                              ? lambda * lambda < shown.lower * shown.upper
                              : lambda < shown.center();
    label->setPositionAlignment((leftHalf ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignTop);
    label->setPadding(QMargins(4, 1, 4, 1));
    label->setBrush(kLabelBackground);
    label->setColor(colour);
    label->setText(name + QStringLiteral(" = ") + significantText(lambda));
    return label;
}

/// Logarithmic λ ticks labelled in significant digits (1E-6, 0.001, 10, 1000).
class SignificantLogTicker : public QCPAxisTickerLog {
protected:
    QString getTickLabel(double tick, const QLocale& locale, QChar, int) override { return significantText(tick, locale); }
};

/// How far the steps of evenly spaced candidates may differ, for rounding, as a share
/// of the first step.
constexpr double kEvenStepTolerance = 1e-6;
/// The span, as largest over smallest candidate, from which a log scale reads better.
constexpr double kLogSpan = 100.0;

/// A candidate the curve shows: one with a finite mean error.
bool onCurve(const CvScore& score) { return score.mse && std::isfinite(*score.mse); }

QCPGraph* addGraph(QCustomPlot& chart, const QString& name, const QPen& pen) {
    QCPGraph* graph = chart.addGraph(chart.xAxis, chart.yAxis);
    graph->setName(name);
    graph->setPen(pen);
    return graph;
}

}  // namespace

bool isLogSpaced(const std::vector<CvScore>& scores) {
    if (scores.size() < 3 || !(scores.front().lambda > 0.0)) return false;
    if (!(scores.back().lambda / scores.front().lambda > kLogSpan)) return false;
    const double firstStep = scores[1].lambda - scores[0].lambda;
    for (std::size_t i = 1; i < scores.size(); ++i) {
        const double step = scores[i].lambda - scores[i - 1].lambda;
        if (!(step > 0.0)) return false;
        if (std::abs(step - firstStep) > kEvenStepTolerance * firstStep) return true;
    }
    return false;  // evenly spaced: a linear axis shows them as they were chosen
}

bool hasCvCurve(const std::vector<CvScore>& scores) {
    return std::any_of(scores.begin(), scores.end(), onCurve);
}

bool plotCvCurveChart(QCustomPlot& chart, const std::vector<CvScore>& scores, double lambdaMin, double lambdaOneSe) {
    clearChart(chart);
    QCPTextElement* title = titleAndLegendRows(chart, LegendPlace::Bottom);
    setPointSize(*chart.legend, 9);
    if (!hasCvCurve(scores)) {
        title->setText(QString());
        chart.legend->setVisible(false);
        chart.replot();
        return false;
    }
    useWindowBackground(chart);

    // The band first, so that the curve is drawn over it; the upper edge fills down to
    // the lower one and stands for the band in the legend.
    QCPGraph* upper = addGraph(chart, kCvBandTitle, QPen(kBandColour));
    QCPGraph* lower = addGraph(chart, kCvBandTitle, QPen(kBandColour));
    upper->setBrush(kBandColour);
    upper->setChannelFillGraph(lower);
    upper->removeFromLegend();
    lower->removeFromLegend();
    QCPGraph* mean = addGraph(chart, kCvMeanTitle, QPen(kMeanColour, 2));
    mean->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssCircle, kMeanColour, kMeanColour, 4));
    upper->addToLegend();

    // Both ranges start empty and grow by every finite value drawn.
    constexpr double kInf = std::numeric_limits<double>::infinity();
    AxisRange lambdas{kInf, -kInf}, errors{kInf, -kInf};
    const auto cover = [](AxisRange& range, double value) {
        if (!std::isfinite(value)) return;
        range.lo = std::min(range.lo, value);
        range.hi = std::max(range.hi, value);
    };
    cover(lambdas, lambdaMin);
    cover(lambdas, lambdaOneSe);
    for (const CvScore& score : scores) {
        if (!onCurve(score)) continue;
        mean->addData(score.lambda, *score.mse);
        cover(lambdas, score.lambda);
        cover(errors, *score.mse);
        if (!score.se) continue;
        upper->addData(score.lambda, *score.mse + *score.se);
        lower->addData(score.lambda, *score.mse - *score.se);
        cover(errors, *score.mse + *score.se);
        cover(errors, *score.mse - *score.se);
    }

    title->setText(QStringLiteral("交叉验证曲线"));
    chart.xAxis->setLabel(QStringLiteral("λ"));
    if (isLogSpaced(scores)) {
        chart.xAxis->setScaleType(QCPAxis::stLogarithmic);
        chart.xAxis->setTicker(QSharedPointer<SignificantLogTicker>::create());
        // Half a step of the first candidates' factor beyond each end.
        const double pad = std::sqrt(scores[1].lambda / scores[0].lambda);
        chart.xAxis->setRange(lambdas.lo / pad, lambdas.hi * pad);
    } else {
        lambdas = drawableRange(lambdas);
        chart.xAxis->setScaleType(QCPAxis::stLinear);
        usePatternTicker(*chart.xAxis);
        chart.xAxis->setRange(lambdas.lo, lambdas.hi);
    }
    showDottedGrid(*chart.xAxis);

    errors = drawableRange(errors);
    const double height = errors.hi - errors.lo;
    chart.yAxis->setLabel(QStringLiteral("交叉验证均方误差"));
    chart.yAxis->setTicker(QSharedPointer<StepDecimalsTicker>::create());
    chart.yAxis->setRange(errors.lo - kBottomRoom * height, errors.hi + kTopRoom * height);
    showDottedGrid(*chart.yAxis);

    // After the x range: a label's side depends on where its line is.
    addMarkerLine(chart, lambdaMin, kMinColour);
    addMarkerLine(chart, lambdaOneSe, kOneSeColour);
    QCPItemText* minLabel = addMarkerLabel(chart, lambdaMin, QStringLiteral("λ_min"), kMinColour, nullptr);
    addMarkerLabel(chart, lambdaOneSe, QStringLiteral("λ_1se"), kOneSeColour, minLabel);

    chart.legend->setVisible(true);
    chart.replot();
    return true;
}

}  // namespace matfit
