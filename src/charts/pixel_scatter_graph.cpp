#include "charts/pixel_scatter_graph.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>
#include <unordered_set>
#include <utility>
#include <vector>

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

/// `points` sorted by key when no two keys are equal and none is NaN: then there is one
/// order, the one std::sort gives too, found here by a radix sort in a few passes over
/// the keys. Empty when keys repeat, whose order only std::sort itself gives.
std::optional<QVector<QCPGraphData>> sortedByDistinctKeys(const QVector<QCPGraphData>& points) {
    // Keys that repeat among the first few thousand (measured values of a few decimals)
    // repeat among all: no need to sort them all to find out.
    constexpr qsizetype kSample = 4096;
    std::vector<double> sample;
    sample.reserve(static_cast<std::size_t>(std::min(kSample, points.size())));
    for (qsizetype i = 0; i < std::min(kSample, points.size()); ++i) {
        if (std::isnan(points[i].key)) return std::nullopt;
        sample.push_back(points[i].key);
    }
    std::sort(sample.begin(), sample.end());
    if (std::adjacent_find(sample.begin(), sample.end()) != sample.end()) return std::nullopt;

    struct Entry {
        std::uint64_t key;  ///< ordered as the double is
        std::uint32_t index;
    };
    std::vector<Entry> entries(static_cast<std::size_t>(points.size()));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const double key = points[static_cast<qsizetype>(i)].key;
        if (std::isnan(key)) return std::nullopt;
        // −0 and +0 are one key; negative doubles order backwards in their bits.
        const auto bits = std::bit_cast<std::uint64_t>(key == 0 ? 0.0 : key);
        entries[i] = {bits >> 63 ? ~bits : bits | std::uint64_t{1} << 63, static_cast<std::uint32_t>(i)};
    }
    constexpr int kDigitBits = 8;
    constexpr std::size_t kDigits = std::size_t{1} << kDigitBits;
    constexpr int kPasses = 64 / kDigitBits;
    // Every digit's counts in one walk over the keys.
    std::vector<std::array<std::size_t, kDigits>> counts(kPasses);
    for (const Entry& e : entries) {
        for (int pass = 0; pass < kPasses; ++pass) ++counts[pass][(e.key >> (pass * kDigitBits)) & (kDigits - 1)];
    }
    std::vector<Entry> scratch(entries.size());
    for (int pass = 0; pass < kPasses; ++pass) {
        auto& starts = counts[pass];
        // A digit all keys share (most of the exponent's) leaves the order as it is.
        if (std::find(starts.begin(), starts.end(), entries.size()) != starts.end()) continue;
        std::size_t start = 0;
        for (std::size_t& count : starts) start += std::exchange(count, start);
        for (const Entry& e : entries) scratch[starts[(e.key >> (pass * kDigitBits)) & (kDigits - 1)]++] = e;
        entries.swap(scratch);
    }
    for (std::size_t i = 1; i < entries.size(); ++i) {
        if (entries[i].key == entries[i - 1].key) return std::nullopt;
    }
    QVector<QCPGraphData> sorted(points.size());
    QCPGraphData* out = sorted.data();
    for (const Entry& e : entries) *out++ = points[e.index];
    return sorted;
}

}  // namespace

PixelScatterGraph::PixelScatterGraph(QCPAxis* keyAxis, QCPAxis* valueAxis) : QCPGraph(keyAxis, valueAxis) {
    setAdaptiveSampling(false);
}

void PixelScatterGraph::setPoints(QVector<QCPGraphData> points) {
    if (std::optional<QVector<QCPGraphData>> sorted = sortedByDistinctKeys(points)) {
        data()->set(*sorted, true);
        return;
    }
    std::sort(points.begin(), points.end(), [](const QCPGraphData& a, const QCPGraphData& b) { return a.key < b.key; });
    data()->set(points, true);
}

void PixelScatterGraph::drawScatterPlot(QCPPainter* painter, const QVector<QPointF>& scatters,
                                        const QCPScatterStyle& style) const {
    // Pixels in the painter's coordinates, whole ones as lround gives them.
    const QPaintDevice* device = painter->device();
    const std::int64_t width = device ? device->width() : 0;
    const std::int64_t height = device ? device->height() : 0;
    std::vector<bool> onDevice(static_cast<std::size_t>(width * height));
    std::unordered_set<std::uint64_t> offDevice;
    QVector<QPointF> distinct;
    for (const QPointF& point : scatters) {
        const std::int64_t x = static_cast<std::int32_t>(std::lround(point.x()));
        const std::int64_t y = static_cast<std::int32_t>(std::lround(point.y()));
        if (x >= 0 && x < width && y >= 0 && y < height) {
            const auto pixel = static_cast<std::size_t>(y * width + x);
            if (onDevice[pixel]) continue;
            onDevice[pixel] = true;
        } else if (!offDevice.insert(static_cast<std::uint64_t>(x) << 32 | static_cast<std::uint32_t>(y)).second) {
            continue;
        }
        distinct.append(point);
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
