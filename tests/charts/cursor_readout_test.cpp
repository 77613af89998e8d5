/*
 * Checks the read-out under the mouse pointer: near a point or a line, the label gets the
 * pointer's coordinates and a crosshair is placed there, and elsewhere both stay as they were. The
 * fixture draws a scatter chart first, because the conversion between values and pixels depends on
 * the axis ranges that drawing sets. Tests choose a position in chart values, turn it into pixels,
 * call the read-out and compare label and crosshair. The last two tests need no series and make
 * their own plot.
 */
#include "charts/cursor_readout.h"

#include <gtest/gtest.h>

#include "charts/chart_text.h"
#include "charts/scatter_chart.h"
#include "chart_test_support.h"

namespace matfit {
namespace {

using test::makePlot;

class CursorReadout : public ::testing::Test {
protected:
    void SetUp() override {
        chart = makePlot();
        // Points well off both lines: the ideal line y = x and the fitted line.
        plotScatterChart(*chart, {{1000, 1400}, {2000, 1500}, {3000, 3600}, {4000, 3900}}, "", {});
        label.setText("unchanged");
    }

    QPointF pixelOf(double x, double y) const { return {chart->xAxis->coordToPixel(x), chart->yAxis->coordToPixel(y)}; }

    // Converts the pixel back to values instead of using the test's own numbers, so the expected
    // text follows the pointer even when it is a few pixels off the point.
    QString expectedText(QPointF pos) const {
        return " 真实值:" + chartNumberText(chart->xAxis->pixelToCoord(pos.x()), chart->locale()) +
               ", 预测值:" + chartNumberText(chart->yAxis->pixelToCoord(pos.y()), chart->locale());
    }

    // Returns an empty list while the layer doesn't exist. The order is that of the layer's
    // children, and the tests rely on it: the vertical line first, then the horizontal one.
    QList<QCPItemStraightLine*> crosshair() const {
        QList<QCPItemStraightLine*> lines;
        if (QCPLayer* layer = chart->layer(kCrosshairLayer)) {
            for (QCPLayerable* child : layer->children()) {
                if (auto* line = qobject_cast<QCPItemStraightLine*>(child)) lines << line;
            }
        }
        return lines;
    }

    std::unique_ptr<QCustomPlot> chart;
    QLabel label;
};

TEST_F(CursorReadout, OverAPointShowsThePointersValuesAndTheCrosshair) {
    // Two pixels beside the point: the label shows the pointer, not the data point.
    const QPointF pos = pixelOf(3000, 3600) + QPointF(2, 1);
    EXPECT_TRUE(showCursorValues(*chart, pos, label));
    EXPECT_EQ(label.text(), expectedText(pos));
    // Two pixels move the value a little past 3000, so only the leading digits and the thousands
    // separator are fixed here.
    EXPECT_TRUE(label.text().startsWith(" 真实值:3,0"));

    const auto lines = crosshair();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0]->pen().color(), crosshairColour(*chart));
    EXPECT_EQ(lines[0]->pen().width(), 1);
    EXPECT_NEAR(lines[0]->point1->pixelPosition().x(), pos.x(), 1e-6);
    EXPECT_NEAR(lines[1]->point1->pixelPosition().y(), pos.y(), 1e-6);
}

TEST_F(CursorReadout, OverEitherLineAlsoGivesAReadOut) {
    const double x = 1500;  // far from every point
    // Graphs 1 and 2 are the two lines; a position on either must count as a hit though no point
    // is near.
    for (int lineIndex : {1, 2}) {
        const auto data = chart->graph(lineIndex)->data();
        const double x0 = data->at(0)->key, y0 = data->at(0)->value;
        // Works out the height at x from the line's two stored ends, so the test needs no
        // knowledge of the fit.
        const double slope = (data->at(1)->value - y0) / (data->at(1)->key - x0);
        const QPointF pos = pixelOf(x, y0 + slope * (x - x0));
        label.setText("unchanged");
        EXPECT_TRUE(showCursorValues(*chart, pos, label)) << lineIndex;
        EXPECT_EQ(label.text(), expectedText(pos));
    }
}

TEST_F(CursorReadout, AwayFromTheSeriesChangesNothing) {
    // A hit comes first, so that there is a label text and a crosshair which the misses could
    // wrongly change.
    ASSERT_TRUE(showCursorValues(*chart, pixelOf(3000, 3600), label));
    const QString shown = label.text();
    const QPointF crossing = crosshair()[0]->point1->pixelPosition();

    // At x = 1200 the ideal line is at 1200 and the fitted one near 1350, both far below 3800, and
    // no point is close.
    const QPointF emptyPlotArea = pixelOf(1200, 3800);
    // Two pixels from the widget's corner is in the margin, outside the axes.
    const QPointF outsideThePlot(2, 2);
    for (const QPointF pos : {emptyPlotArea, outsideThePlot}) {
        EXPECT_FALSE(showCursorValues(*chart, pos, label));
        EXPECT_EQ(label.text(), shown);
        EXPECT_EQ(crosshair()[0]->point1->pixelPosition(), crossing);
    }
}

TEST(CursorReadoutBeforeDrawing, FindsNoSeriesAndLeavesTheLabelEmpty) {
    auto chart = makePlot();
    chart->replot();
    QLabel label;
    EXPECT_FALSE(showCursorValues(*chart, QPointF(300, 200), label));
    EXPECT_TRUE(label.text().isEmpty());
}

TEST(CrosshairColour, InvertsTheBlueOfThePlotBackground) {
    // Only the blue byte is inverted, as 255 minus its value: 0xFF gives 0x00 and 0x30 gives 0xCF,
    // while red and green stay.
    auto chart = makePlot();
    chart->axisRect()->setBackground(QColor::fromRgb(0xFFFFFF));
    EXPECT_EQ(crosshairColour(*chart), QColor::fromRgb(0xFFFF00));
    chart->axisRect()->setBackground(QColor::fromRgb(0x102030));
    EXPECT_EQ(crosshairColour(*chart), QColor::fromRgb(0x1020CF));

    // No plot-area colour: the button face stands in.
    chart->axisRect()->setBackground(QBrush(Qt::NoBrush));
    QPalette palette = chart->palette();
    palette.setColor(QPalette::Button, QColor::fromRgb(0xF0F0F0));
    // The button colour is set by the test, so the result doesn't depend on the desktop's theme:
    // blue 0xF0 becomes 0x0F.
    chart->setPalette(palette);
    EXPECT_EQ(crosshairColour(*chart), QColor::fromRgb(0xF0F00F));
}

}  // namespace
}  // namespace matfit
