#include "charts/pixel_scatter_graph.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "chart_test_support.h"

namespace matfit {
namespace {

using test::makePlot;

std::vector<std::pair<double, double>> contentOf(const QCPGraph& graph) {
    std::vector<std::pair<double, double>> content;
    for (auto it = graph.data()->constBegin(); it != graph.data()->constEnd(); ++it)
        content.emplace_back(it->key, it->value);
    return content;
}

/// 6 000 points, more than setPoints looks at before it sorts, in a scrambled order: the
/// first 4 096 with keys `early(i)`, the rest with keys `late(i)`; values say which is which.
QVector<QCPGraphData> scrambled(const std::function<double(int)>& early, const std::function<double(int)>& late) {
    QVector<QCPGraphData> points;
    for (int i = 0; i < 6000; ++i) {
        const int at = static_cast<int>((i * 2654435761u) % 6000u);  // a permutation of 0 … 5 999
        points.append(QCPGraphData(i < 4096 ? early(at) : late(at), i));
    }
    return points;
}

TEST(PixelScatterGraph, SetPointsOrdersThemAsTheGraphsOwnSortDoes) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const auto spread = [](int i) { return std::ldexp(i % 2 ? -1.0 : 1.0, i % 900) * (i + 1); };
    const struct {
        const char* what;
        std::function<double(int)> early, late;
    } cases[] = {
        // One order only: negative, tiny and huge keys.
        {"distinct", spread, spread},
        // Measured values of a few decimals: many equal keys, left in std::sort's order.
        {"repeating", [](int i) { return std::round(std::sin(i) * 100) / 100; },
         [](int i) { return std::round(std::sin(i) * 100) / 100; }},
        // Keys that repeat only after the first few thousand.
        {"late repeats", [](int i) { return i; }, [](int i) { return i % 1000; }},
        // −0 and +0 are equal keys.
        {"signed zeros", [](int i) { return i == 7 ? -0.0 : i + 1.0; }, [](int i) { return i == 5555 ? 0.0 : -i - 1.0; }},
        // One key not a number, unordered against every other.
        {"not a number", [](int i) { return i; }, [nan](int i) { return i == 4880 ? nan : -i; }},
    };
    for (const auto& c : cases) {
        const QVector<QCPGraphData> points = scrambled(c.early, c.late);
        auto chart = makePlot();
        auto* graph = new PixelScatterGraph(chart->xAxis, chart->yAxis);
        graph->setPoints(points);
        QCPGraph* plain = chart->addGraph();
        plain->data()->set(points);
        const auto got = contentOf(*graph), want = contentOf(*plain);
        ASSERT_EQ(got.size(), want.size()) << c.what;
        std::size_t differing = 0;
        for (std::size_t i = 0; i < got.size(); ++i) differing += got[i].second != want[i].second;
        EXPECT_EQ(differing, 0u) << c.what;
    }
}

/// The graph's scatter drawing, reachable from the test.
struct ExposedGraph : PixelScatterGraph {
    using PixelScatterGraph::PixelScatterGraph;
    using PixelScatterGraph::drawScatterPlot;
    void drawAll(QCPPainter* painter, const QVector<QPointF>& points, const QCPScatterStyle& style) const {
        QCPGraph::drawScatterPlot(painter, points, style);
    }
};

TEST(PixelScatterGraph, DrawsEachPixelsFirstPointOnTheImageAndOffIt) {
    auto chart = makePlot();
    auto* graph = new ExposedGraph(chart->xAxis, chart->yAxis);
    const QCPScatterStyle style(QCPScatterStyle::ssCircle, QPen(Qt::black, 1), Qt::blue, 9);
    // Pairs that round to one pixel, the second of each dropped: inside the image, on its
    // corner (−0.4 rounds to 0), off it on every side, and halves rounded away from 0.
    const QVector<QPointF> points{{10.2, 10.4}, {10.4, 9.6},  {0, 0},         {0.4, -0.4},   {-3.2, 5},
                                  {-2.6, 5},    {63.4, 70.2}, {63.2, 69.9},   {20, -4.3},    {20.3, -3.8},
                                  {30.6, 20},   {30.7, 20.2}, {40.5, 40.5},   {41.49, 41.49}};
    const QVector<QPointF> firsts{{10.2, 10.4}, {0, 0}, {-3.2, 5}, {63.4, 70.2}, {20, -4.3}, {30.6, 20},
                                  {40.5, 40.5}};
    const auto paint = [&](const std::function<void(QCPPainter*)>& draw) {
        QImage image(64, 64, QImage::Format_RGB32);
        image.fill(Qt::white);
        QCPPainter painter(&image);
        painter.setAntialiasing(true);
        draw(&painter);
        painter.end();
        return image;
    };
    const QImage drawn = paint([&](QCPPainter* p) { graph->drawScatterPlot(p, points, style); });
    EXPECT_TRUE(drawn == paint([&](QCPPainter* p) { graph->drawAll(p, firsts, style); }));
    EXPECT_FALSE(drawn == paint([&](QCPPainter* p) { graph->drawAll(p, points, style); }));
}

}  // namespace
}  // namespace matfit
