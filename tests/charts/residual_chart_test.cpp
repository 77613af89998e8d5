#include "charts/residual_chart.h"

#include <gtest/gtest.h>

#include <limits>

#include "chart_test_support.h"

namespace matfit {
namespace {

using test::makePlot;
using test::Recorder;

QCPTextElement* titleOf(QCustomPlot& chart) { return qobject_cast<QCPTextElement*>(chart.plotLayout()->element(0, 0)); }

QStringList markTexts(QCustomPlot& chart, QCPAxis* valueAxis) {
    QStringList texts;
    for (int i = 0; i < chart.itemCount(); ++i) {
        auto* mark = qobject_cast<QCPItemText*>(chart.item(i));
        if (mark && mark->position->valueAxis() == valueAxis) texts << mark->text();
    }
    return texts;
}

QStringList repeated(const QString& text, int times) {
    QStringList out;
    for (int i = 0; i < times; ++i) out << text;
    return out;
}

TEST(ResidualChart, DrawsFifteenBarsAndTheCumulativeLineOnTheRightAxis) {
    auto chart = makePlot();
    Recorder rec;
    ASSERT_TRUE(plotResidualChart(*chart, {0, 10, 20, 30}, rec.report()));
    EXPECT_TRUE(rec.sequence.isEmpty());

    ASSERT_EQ(chart->plottableCount(), 2);
    auto* bars = qobject_cast<QCPBars*>(chart->plottable(0));
    auto* line = qobject_cast<QCPGraph*>(chart->plottable(1));
    ASSERT_TRUE(bars && line);
    EXPECT_EQ(bars->name(), "分段样本数");
    EXPECT_EQ(line->name(), "累计百分比");
    EXPECT_EQ(chart->legend->item(0), chart->legend->itemWithPlottable(bars));
    EXPECT_EQ(bars->brush().color(), QColor::fromRgb(0xA6CAF0));
    EXPECT_EQ(line->pen().color(), QColor::fromRgb(0xFF0000));
    EXPECT_EQ(line->pen().width(), 2);
    EXPECT_EQ(line->scatterStyle().shape(), QCPScatterStyle::ssCircle);
    EXPECT_EQ(line->scatterStyle().size(), 5);
    EXPECT_EQ(line->valueAxis(), chart->yAxis2);
    EXPECT_EQ(bars->valueAxis(), chart->yAxis);

    ASSERT_EQ(bars->data()->size(), 15);
    ASSERT_EQ(line->data()->size(), 15);
    for (int i = 0; i < 15; ++i) {
        EXPECT_EQ(bars->data()->at(i)->key, i);
        EXPECT_EQ(bars->data()->at(i)->value, i == 4 || i == 9 || i == 14 ? 1 : 0) << i;
        EXPECT_EQ(line->data()->at(i)->key, i);
    }
    EXPECT_NEAR(line->data()->at(4)->value, 100.0 / 3.0, 1e-12);
    EXPECT_EQ(line->data()->at(14)->value, 100.0);

    // One mark over every bar and line point, in the chart pattern.
    QStringList barMarks = repeated("0", 15);
    barMarks[4] = barMarks[9] = barMarks[14] = "1";
    EXPECT_EQ(markTexts(*chart, chart->yAxis), barMarks);
    const QStringList lineMarks = repeated("0", 4) + repeated("33.333", 5) + repeated("66.667", 5) + QStringList{"100"};
    EXPECT_EQ(markTexts(*chart, chart->yAxis2), lineMarks);

    // Bin labels under the bars, rotated.
    auto ticker = chart->xAxis->ticker().dynamicCast<QCPAxisTickerText>();
    ASSERT_TRUE(ticker);
    EXPECT_EQ(ticker->ticks().size(), 15);
    EXPECT_EQ(ticker->ticks().value(0), "(0.00,2.00]");
    EXPECT_EQ(ticker->ticks().value(14), "(28.00,30.00]");
    EXPECT_EQ(chart->xAxis->tickLabelRotation(), 45);
    EXPECT_FALSE(chart->xAxis->subTicks());
    EXPECT_EQ(chart->xAxis->tickLabelFont().pointSize(), 9);

    EXPECT_EQ(titleOf(*chart)->text(), "相对残差分布图");
    EXPECT_EQ(titleOf(*chart)->font().pointSize(), 10);
    EXPECT_TRUE(titleOf(*chart)->font().bold());
    EXPECT_EQ(chart->yAxis->label(), "样本数量");
    EXPECT_TRUE(chart->yAxis->grid()->visible());
    EXPECT_EQ(chart->yAxis2->label(), "累计百分比[%]");
    EXPECT_TRUE(chart->yAxis2->labelFont().bold());
    EXPECT_TRUE(chart->yAxis2->visible());
    EXPECT_FALSE(chart->yAxis2->grid()->visible());
    EXPECT_EQ(chart->yAxis2->range(), QCPRange(0, 100));
    EXPECT_EQ(chart->xAxis->label(), "相对残差分段区间");
    EXPECT_GE(chart->yAxis->range().upper, 1.0);

    EXPECT_TRUE(chart->legend->visible());
    EXPECT_EQ(chart->legend->font().pointSize(), 11);
    EXPECT_LE(chart->legend->outerRect().bottom(), chart->axisRect()->outerRect().top()) << "legend above the plot";
}

TEST(ResidualChart, WithoutResidualsClearsTheSeriesButKeepsTheTitles) {
    auto chart = makePlot();
    plotResidualChart(*chart, {5, 10}, {});
    Recorder rec;
    EXPECT_FALSE(plotResidualChart(*chart, {}, rec.report()));
    EXPECT_EQ(rec.sequence, QStringList{"log:相对残差向量为空！"});
    EXPECT_EQ(chart->plottableCount(), 0);
    EXPECT_EQ(chart->itemCount(), 0);
    EXPECT_EQ(titleOf(*chart)->text(), "相对残差分布图");
    EXPECT_EQ(chart->yAxis->label(), "样本数量");
}

TEST(ResidualChart, WithNothingToBinShowsTheMessageThenLogsTheFailure) {
    auto chart = makePlot();
    plotResidualChart(*chart, {5, 10}, {});
    Recorder rec;
    EXPECT_FALSE(plotResidualChart(*chart, {0.0, 1e-9, std::numeric_limits<double>::quiet_NaN()}, rec.report()));
    EXPECT_EQ(rec.sequence, (QStringList{"box:无有效相对残差数据！", "log:分段统计失败！"}));
    EXPECT_EQ(chart->plottableCount(), 0);
    EXPECT_EQ(titleOf(*chart)->text(), "相对残差分布图");
    for (QCPAxis* axis : {chart->xAxis, chart->yAxis, chart->yAxis2}) EXPECT_TRUE(axis->label().isEmpty());
}

TEST(ResidualChart, WritesBinLabelsAndMarksWithTheUsersSeparators) {
    auto chart = makePlot();
    chart->setLocale(QLocale(QLocale::German, QLocale::Germany));
    ASSERT_TRUE(plotResidualChart(*chart, {1, 2, 37.5}, {}));
    auto ticker = chart->xAxis->ticker().dynamicCast<QCPAxisTickerText>();
    EXPECT_EQ(ticker->ticks().value(0), "(0,00,2,50]");
    EXPECT_EQ(markTexts(*chart, chart->yAxis2).value(0), "66,667");
}

}  // namespace
}  // namespace matfit
