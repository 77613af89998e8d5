#include "charts/residual_chart.h"

#include <algorithm>

#include "charts/chart_layout.h"
#include "charts/chart_text.h"
#include "charts/pattern_ticker.h"
#include "charts/residual_layout.h"
#include "engine/charts/chart_math.h"

namespace matfit {
namespace {

const QColor kBarColour(0xA6, 0xCA, 0xF0);
const QColor kCumulativeColour(0xFF, 0x00, 0x00);

void logLine(const ChartReport& report, const QString& line) {
    if (report.log) report.log(line);
}

// A value label over a bar or line point, in plot coordinates of the point's axes;
// ResidualLayout places it for each layout.
QCPItemText* addMark(QCustomPlot& chart, QCPAxis* valueAxis, double key, double value, const QColor& colour) {
    auto* mark = new QCPItemText(&chart);
    mark->setClipToAxisRect(false);  // the layout keeps it inside the plot; let it show whole
    mark->position->setAxes(chart.xAxis, valueAxis);
    mark->position->setCoords(key, value);
    mark->setText(chartNumberText(value, chart.locale()));
    mark->setColor(colour);
    return mark;
}

void clearTitles(QCustomPlot& chart, QCPTextElement& title) {
    title.setText(QString());
    chart.yAxis->setLabel(QString());
    chart.yAxis2->setLabel(QString());
    chart.xAxis->setLabel(QString());
}

}  // namespace

bool plotResidualChart(QCustomPlot& chart, const std::vector<double>& relResiduals, const ChartReport& report) {
    ResidualLayout::forget(chart);
    clearChart(chart);
    QCPTextElement* title = titleAndLegendRows(chart, LegendPlace::Top);
    if (relResiduals.empty()) {
        logLine(report, QStringLiteral("相对残差向量为空！"));
        chart.replot();
        return false;
    }

    clearTitles(chart, *title);
    useWindowBackground(chart);
    title->setText(QStringLiteral("相对残差分布图"));
    QFont titleFont = title->font();
    titleFont.setPointSize(10);
    titleFont.setBold(true);
    title->setFont(titleFont);

    const ResidualBins bins = binRelativeResiduals(relResiduals, separatorsOf(chart.locale()), [&report](const std::string& text) {
        if (report.showMessage) report.showMessage(QString::fromStdString(text));
    });
    if (bins.counts.size() != static_cast<std::size_t>(kResidualBinCount)) {
        logLine(report, QStringLiteral("分段统计失败！"));
        chart.replot();
        return false;
    }
    const std::vector<double> cumulative = cumulativePercentages(bins.counts);

    auto* bars = new QCPBars(chart.xAxis, chart.yAxis);
    bars->setName(kBinCountsTitle);
    bars->setBrush(kBarColour);
    bars->setPen(QPen(kBarColour.darker(140)));
    bars->setWidth(0.7);

    QCPGraph* line = chart.addGraph(chart.xAxis, chart.yAxis2);
    line->setName(kCumulativeTitle);
    line->setPen(QPen(kCumulativeColour, 2));
    line->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssCircle, kCumulativeColour, kCumulativeColour, 5));

    auto ticker = QSharedPointer<BinLabelTicker>::create();
    QVector<BinMarks> marks;
    for (int i = 0; i < kResidualBinCount; ++i) {
        const double count = bins.counts[static_cast<std::size_t>(i)];
        const double share = cumulative[static_cast<std::size_t>(i)];
        bars->addData(i, count);
        line->addData(i, share);
        marks.append(BinMarks{addMark(chart, chart.yAxis, i, count, chart.xAxis->tickLabelColor()),
                              addMark(chart, chart.yAxis2, i, share, kCumulativeColour)});
        ticker->addTick(i, QString::fromStdString(bins.labels[static_cast<std::size_t>(i)]));
    }

    // Left axis: from the bars alone, with head room for the marks over them (which
    // ResidualLayout widens when the marks need more), ticks on whole counts.
    chart.yAxis->setLabel(QStringLiteral("样本数量"));
    setLabelFont(*chart.yAxis, 10, false);
    chart.yAxis->setTicker(QSharedPointer<WholeNumberTicker>::create());
    chart.yAxis->grid()->setVisible(true);
    const int highest = *std::max_element(bins.counts.begin(), bins.counts.end());
    chart.yAxis->setRange(0, std::max(1, highest) * 1.15);

    chart.yAxis2->setVisible(true);
    chart.yAxis2->setTickLabels(true);
    chart.yAxis2->setLabel(QStringLiteral("累计百分比[%]"));
    setLabelFont(*chart.yAxis2, 10, true);
    usePatternTicker(*chart.yAxis2);
    chart.yAxis2->grid()->setVisible(false);
    chart.yAxis2->setRange(0, 100);

    chart.xAxis->setLabel(QStringLiteral("相对残差分段区间"));
    setLabelFont(*chart.xAxis, 10, false);
    chart.xAxis->setTicker(ticker);
    chart.xAxis->setSubTicks(false);
    chart.xAxis->setTickLabelRotation(45);
    QFont tickFont = chart.xAxis->tickLabelFont();
    tickFont.setPointSize(9);
    chart.xAxis->setTickLabelFont(tickFont);
    chart.xAxis->setRange(-0.6, kResidualBinCount - 0.4);
    chart.xAxis->grid()->setVisible(false);

    chart.legend->setVisible(true);
    setPointSize(*chart.legend, 11);
    new ResidualLayout(chart, ticker, *bars, *line, marks);
    chart.replot();
    return true;
}

}  // namespace matfit
