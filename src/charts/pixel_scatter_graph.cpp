#include "charts/pixel_scatter_graph.h"

#include <cmath>
#include <cstdint>
#include <unordered_set>

#include "charts/banded_scatter.h"

namespace matfit {
namespace {

/// Fewer points one thread paints in a few milliseconds, less than cutting the image
/// into bands costs.
constexpr qsizetype kPointsWorthBands = 2000;

/// How far from its point a circle's pixels may lie: its radius, half the pen's width
/// and a pixel and a half of antialiasing.
double circleReach(const QCPScatterStyle& style, const QPen& pen) {
    return style.size() / 2 + std::max(1.0, pen.widthF()) / 2 + 1.5;
}

}  // namespace

PixelScatterGraph::PixelScatterGraph(QCPAxis* keyAxis, QCPAxis* valueAxis) : QCPGraph(keyAxis, valueAxis) {
    setAdaptiveSampling(false);
}

void PixelScatterGraph::drawScatterPlot(QCPPainter* painter, const QVector<QPointF>& scatters,
                                        const QCPScatterStyle& style) const {
    std::unordered_set<std::uint64_t> seen;
    seen.reserve(static_cast<std::size_t>(scatters.size()));
    QVector<QPointF> distinct;
    for (const QPointF& point : scatters) {
        const auto x = static_cast<std::uint32_t>(static_cast<std::int32_t>(std::lround(point.x())));
        const auto y = static_cast<std::uint32_t>(static_cast<std::int32_t>(std::lround(point.y())));
        if (seen.insert(std::uint64_t{x} << 32 | y).second) distinct.append(point);
    }
    const auto paint = [this, &style](QCPPainter& on, const QVector<QPointF>& points) {
        QCPGraph::drawScatterPlot(&on, points, style);
    };
    // Circles only: their pixels are shown alike in bands; a square's edges are cut by the
    // clip in floating point, which a band's offset can move by a rounding.
    const bool circles = style.shape() == QCPScatterStyle::ssCircle || style.shape() == QCPScatterStyle::ssDisc;
    if (distinct.size() >= kPointsWorthBands && circles &&
        paintScatterInBands(*painter, distinct, circleReach(style, style.isPenDefined() ? style.pen() : pen()), paint))
        return;
    paint(*painter, distinct);
}

}  // namespace matfit
