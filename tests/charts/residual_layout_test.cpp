#include "charts/residual_layout.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QTransform>

#include <cmath>
#include <random>

#include "charts/residual_chart.h"
#include "chart_test_support.h"

namespace matfit {
namespace {

using test::makePlot;

struct Box {
    QString text;
    QPolygonF outline;  ///< screen pixels; rotated text is a rotated rectangle
};

/// Where the bottom axis draws its written tick labels: the text box, rotated about its
/// corner next to the tick, which sits half a rotated line height right of the tick.
std::vector<Box> tickLabelBoxes(QCustomPlot& chart) {
    QCPAxis& axis = *chart.xAxis;
    QFont font = axis.tickLabelFont();
    font.setPointSizeF(font.pointSizeF() + 0.05);  // as the axis draws it
    const double angle = axis.tickLabelRotation();
    const double top = axis.axisRect()->bottom() + axis.offset() + axis.tickLengthOut() + axis.tickLabelPadding();
    std::vector<Box> boxes;
    for (int i = 0; i < axis.tickVector().size(); ++i) {
        const QString text = axis.tickVectorLabels().value(i);
        if (text.isEmpty()) continue;
        const QRect bounds = QFontMetrics(font).boundingRect(0, 0, 0, 0, Qt::TextDontClip | Qt::AlignHCenter, text);
        const double x = axis.coordToPixel(axis.tickVector()[i]) + std::sin(angle / 180 * M_PI) * bounds.height() / 2;
        QTransform place;
        place.translate(x, top);
        place.rotate(angle);
        boxes.push_back({text, place.map(QPolygonF(QRectF(QPointF(0, 0), QSizeF(bounds.size()))))});
    }
    return boxes;
}

/// The text boxes of the marks that show, from their own corner anchors.
std::vector<Box> markBoxes(QCustomPlot& chart) {
    std::vector<Box> boxes;
    for (int i = 0; i < chart.itemCount(); ++i) {
        auto* mark = qobject_cast<QCPItemText*>(chart.item(i));
        if (!mark || !mark->visible()) continue;
        boxes.push_back({mark->text(), QPolygonF({mark->topLeft->pixelPosition(), mark->topRight->pixelPosition(),
                                                  mark->bottomRight->pixelPosition(), mark->bottomLeft->pixelPosition()})});
    }
    return boxes;
}

QString describe(const Box& box) {
    const QRectF r = box.outline.boundingRect();
    return QStringLiteral("'%1' at %2,%3 %4×%5").arg(box.text).arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

void expectApart(const std::vector<Box>& boxes, const std::string& where) {
    for (std::size_t a = 0; a < boxes.size(); ++a) {
        for (std::size_t b = a + 1; b < boxes.size(); ++b) {
            EXPECT_FALSE(boxes[a].outline.intersects(boxes[b].outline))
                << where << ": " << describe(boxes[a]).toStdString() << " overlaps " << describe(boxes[b]).toStdString();
        }
    }
}

std::vector<double> exponentialResiduals(int n, double mean) {
    std::mt19937 random(11);
    std::exponential_distribution<double> draw(1.0 / mean);
    std::vector<double> out(static_cast<std::size_t>(n));
    for (double& r : out) r = draw(random);
    return out;
}

struct Sample {
    const char* name;
    std::vector<double> residuals;
};

const std::vector<Sample>& samples() {
    static const std::vector<Sample> all{
        {"four samples", {0, 10, 20, 30}},
        {"200 samples", exponentialResiduals(200, 0.2)},
        {"100 000 samples", exponentialResiduals(100000, 3.3)},
    };
    return all;
}

struct Size {
    int width, height;
    bool image;  ///< rendered as an image by a 600 × 450 widget instead of laid out as the widget
};

// The window's chart page at its default width, a wider window, and the saved image;
// one chart goes through all of them in turn, as a resized window does.
const Size kSizes[] = {{349, 652, false}, {600, 652, false}, {1200, 900, true}, {349, 652, false}};

/// Lays `chart` out at `size` the way the widget or an image would.
void layOut(QCustomPlot& chart, const Size& size) {
    if (size.image) {
        chart.resize(600, 450);
        chart.setViewport(chart.rect());
        chart.toPixmap(size.width, size.height);  // as saving does; the layout stays the image's until a replot
    } else {
        chart.resize(size.width, size.height);
        chart.setViewport(chart.rect());
        chart.replot();
    }
}

TEST(ResidualChartLayout, LabelsAndMarksStayApartAndInsideAtEveryWidth) {
    for (const Sample& sample : samples()) {
        auto chart = makePlot();
        ASSERT_TRUE(plotResidualChart(*chart, sample.residuals, {}));
        for (const Size& size : kSizes) {
            layOut(*chart, size);
            const std::string where = std::string(sample.name) + " at " + std::to_string(size.width) + " px";

            const std::vector<Box> labels = tickLabelBoxes(*chart);
            expectApart(labels, where);
            // The axis drops a label that would cross the chart's edge; none may need to.
            for (const Box& label : labels) {
                const QRectF r = label.outline.boundingRect();
                EXPECT_GE(r.left(), 0) << where << ": " << describe(label).toStdString();
                EXPECT_LE(r.right(), size.width - 1) << where << ": " << describe(label).toStdString();
            }
            EXPECT_GE(labels.size(), 7u) << where << ": thinned, not emptied";
            if (size.width >= 1200) {
                EXPECT_EQ(labels.size(), 15u) << where;
            }

            const std::vector<Box> marks = markBoxes(*chart);
            expectApart(marks, where);
            // Nor does the cumulative line run through a count where a bar is tall enough to
            // take the count inside it.
            QPolygonF line;
            for (auto it = chart->graph(0)->data()->constBegin(); it != chart->graph(0)->data()->constEnd(); ++it)
                line << QPointF(chart->xAxis->coordToPixel(it->key), chart->yAxis2->coordToPixel(it->value));
            for (const Box& mark : marks) {
                if (sample.residuals.size() < 100000 || mark.text.contains('.')) continue;  // counts of the big chart
                const QRectF box = mark.outline.boundingRect().adjusted(1, 1, -1, -1);
                for (qsizetype i = 1; i < line.size(); ++i) {
                    const QLineF segment(line[i - 1], line[i]);
                    const QLineF edges[] = {{box.topLeft(), box.topRight()}, {box.topRight(), box.bottomRight()},
                                            {box.bottomRight(), box.bottomLeft()}, {box.bottomLeft(), box.topLeft()}};
                    bool crossed = box.contains(line[i]);
                    for (const QLineF& edge : edges) crossed |= segment.intersects(edge, nullptr) == QLineF::BoundedIntersection;
                    EXPECT_FALSE(crossed) << where << ": the line crosses " << describe(mark).toStdString();
                }
            }
            const QRectF plot = chart->axisRect()->rect();
            for (const Box& mark : marks) {
                EXPECT_TRUE(plot.adjusted(-0.5, -0.5, 0.5, 0.5).contains(mark.outline.boundingRect()))
                    << where << ": " << describe(mark).toStdString() << " outside the plot";
            }
        }
    }
}

TEST(ResidualChartLayout, ShowsEveryMarkWhereThereIsRoomAndTheTallestCountAlways) {
    struct Case {
        std::size_t sample;
        Size size;
        int barMarksAtLeast, lineMarksAtLeast;
    } cases[] = {
        {0, {1200, 900, true}, 15, 10},   // four samples: every count, the shares off the zero counts
        {2, {1200, 900, true}, 15, 10},   // 100 000 samples: five-digit counts side by side
        {2, {349, 652, false}, 5, 3},     // the window's narrow page
    };
    for (const Case& c : cases) {
        const Sample& sample = samples()[c.sample];
        auto chart = makePlot();
        ASSERT_TRUE(plotResidualChart(*chart, sample.residuals, {}));
        layOut(*chart, c.size);
        const std::string where = std::string(sample.name) + " at " + std::to_string(c.size.width) + " px";

        int bars = 0, lines = 0;
        QCPItemText* tallest = nullptr;
        double highest = -1;
        for (int i = 0; i < chart->itemCount(); ++i) {
            auto* mark = qobject_cast<QCPItemText*>(chart->item(i));
            if (!mark) continue;
            const bool onBars = mark->position->valueAxis() == chart->yAxis;
            (onBars ? bars : lines) += mark->visible();
            const double count = mark->text().remove(',').toDouble();
            if (onBars && count > highest) highest = count, tallest = mark;
        }
        EXPECT_GE(bars, c.barMarksAtLeast) << where;
        EXPECT_GE(lines, c.lineMarksAtLeast) << where;
        ASSERT_NE(tallest, nullptr);
        EXPECT_TRUE(tallest->visible()) << where << ": the tallest bar's count " << tallest->text().toStdString();
    }
}

TEST(ResidualChartLayout, CountsTheBarsOnWholeNumbersOnly) {
    for (const Sample& sample : samples()) {
        for (const int height : {300, 652, 900}) {
            auto chart = makePlot();
            ASSERT_TRUE(plotResidualChart(*chart, sample.residuals, {}));
            layOut(*chart, {600, height, false});
            // The axis keeps its sub ticks to itself; its ticker gives them for the same range.
            QVector<double> ticks, subTicks;
            chart->yAxis->ticker()->generate(chart->yAxis->range(), chart->locale(), 'g', 6, ticks, &subTicks, nullptr);
            EXPECT_EQ(ticks, chart->yAxis->tickVector());
            ticks += subTicks;
            EXPECT_GE(chart->yAxis->tickVector().size(), 2) << sample.name;
            for (const double tick : ticks) EXPECT_EQ(tick, std::round(tick)) << sample.name << " at height " << height;
        }
    }
}

TEST(ResidualChartLayout, RedrawingStartsFromTheChartsOwnMarginsAgain) {
    auto chart = makePlot();
    const QMargins before = chart->axisRect()->minimumMargins();
    ASSERT_TRUE(plotResidualChart(*chart, samples()[2].residuals, {}));
    layOut(*chart, {349, 652, false});
    ASSERT_TRUE(plotResidualChart(*chart, {}, {}) == false);
    EXPECT_EQ(chart->axisRect()->minimumMargins(), before);
    EXPECT_EQ(chart->findChildren<ResidualLayout*>().size(), 0);
    ASSERT_TRUE(plotResidualChart(*chart, samples()[0].residuals, {}));
    ASSERT_TRUE(plotResidualChart(*chart, samples()[1].residuals, {}));
    EXPECT_EQ(chart->findChildren<ResidualLayout*>().size(), 1) << "one arrangement per drawing";
}

TEST(BinLabelStride, WritesEveryLabelWhenTheyFitAndThinsThemOtherwise) {
    const struct {
        double spacing;
        QSize widest;
        int expected;
    } cases[] = {
        {71, {70, 15}, 1},   // 1200 px: far enough apart across the slant
        {33, {70, 15}, 1},   // 600 px: 23 px across the slant
        {16, {70, 15}, 2},   // 349 px: 11 px across, 22 px for every other one
        {5, {70, 15}, 6},    // a sliver of a chart
        {0.5, {70, 15}, 15}, // no room at all: the first label only
        {16, {8, 15}, 1},    // short labels fit along the slant
    };
    for (const auto& c : cases) EXPECT_EQ(binLabelStride(c.spacing, c.widest, 3, 15), c.expected) << c.spacing;
}

}  // namespace
}  // namespace matfit
