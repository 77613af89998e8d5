#include "charts/pixel_scatter_graph.h"

#include <cmath>
#include <cstdint>
#include <unordered_set>

namespace matfit {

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
    QCPGraph::drawScatterPlot(painter, distinct, style);
}

}  // namespace matfit
