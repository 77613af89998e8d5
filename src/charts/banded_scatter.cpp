#include "charts/banded_scatter.h"

#include <QImage>
#include <QPaintEngine>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <optional>

#include "engine/numerics/parallel.h"

namespace matfit {
namespace {

/// Bands painted at once; each holds its image, some 300 KB for a chart 1 200 pixels wide.
constexpr std::size_t kMaxThreads = 8;
/// The fewest rows of a band: marks that reach into two bands are painted twice.
constexpr int kMinBandRows = 32;
/// Marks crowd into some rows: more bands than threads keep every thread busy.
constexpr int kBandsPerThread = 3;
/// Arithmetic of one mark for parallelFor's estimate: a few microseconds of building,
/// filling and stroking its path.
constexpr std::size_t kWorkPerMark = 4000;

/// What the marks are painted with, taken from the painter before the bands start.
struct PainterState {
    QCPPainter::PainterModes modes;
    QPainter::RenderHints hints;
    bool antialiasing = false;
    QPainter::CompositionMode composition = QPainter::CompositionMode_SourceOver;
    qreal opacity = 1.0;
    QPen pen;
    QBrush brush;
    QPointF offset;            ///< the painter's translation (half a pixel when antialiased)
    std::optional<QRect> clip; ///< in the painter's coordinates
};

std::optional<PainterState> bandableState(const QCPPainter& painter) {
    const QPaintDevice* device = painter.device();
    const QPaintEngine* engine = painter.paintEngine();
    if (!device || device->devType() != QInternal::Image || !engine || engine->type() != QPaintEngine::Raster)
        return std::nullopt;
    const QTransform& transform = painter.worldTransform();
    if (painter.viewTransformEnabled() || transform.type() > QTransform::TxTranslate) return std::nullopt;
    PainterState state{painter.modes(), painter.renderHints(), painter.antialiasing(), painter.compositionMode(),
                       painter.opacity(), painter.pen(), painter.brush(), QPointF(transform.dx(), transform.dy()),
                       std::nullopt};
    if (painter.hasClipping()) {
        const QRegion clip = painter.clipRegion();
        if (clip.rectCount() != 1) return std::nullopt;
        state.clip = clip.boundingRect();
    }
    return state;
}

}  // namespace

bool paintScatterInBands(QCPPainter& painter, const QVector<QPointF>& points, double reach,
                         const ScatterPainter& paint) {
    const std::optional<PainterState> state = bandableState(painter);
    if (!state) return false;
    if (!std::all_of(points.begin(), points.end(),
                     [](const QPointF& p) { return std::isfinite(p.x()) && std::isfinite(p.y()); }))
        return false;
    if (points.isEmpty()) return true;

    // The rows painted in are those the painter paints into, not detached from them.
    const auto& image = *static_cast<const QImage*>(painter.device());
    auto* const pixels = const_cast<uchar*>(image.constBits());
    const auto rowBytes = static_cast<std::size_t>(image.bytesPerLine());
    // A band's image is as wide and of the same format, so its rows are as long.
    const auto rowAt = [rowBytes](uchar* first, int row) { return first + static_cast<std::size_t>(row) * rowBytes; };

    const auto [lowest, highest] = std::minmax_element(
        points.begin(), points.end(), [](const QPointF& a, const QPointF& b) { return a.y() < b.y(); });
    const double dy = state->offset.y();
    const auto clampedRow = [&](double row) {
        return static_cast<int>(std::clamp(row, 0.0, static_cast<double>(image.height())));
    };
    const int firstRow = clampedRow(std::floor(lowest->y() + dy - reach));
    const int endRow = clampedRow(std::ceil(highest->y() + dy + reach) + 1);
    if (firstRow >= endRow) return true;  // no mark reaches into the image

    const std::size_t threads = std::min(kMaxThreads, workerCount());
    const int spanRows = endRow - firstRow;
    const int bandRows =
        std::max(kMinBandRows, (spanRows + kBandsPerThread * static_cast<int>(threads) - 1) /
                                   (kBandsPerThread * static_cast<int>(threads)));
    const int bands = (spanRows + bandRows - 1) / bandRows;
    // A mark that reaches into a band lies wholly inside the band's image, with two rows
    // to spare: the stroker clips outlines a row or two outside the image.
    const int margin = static_cast<int>(std::ceil(2 * reach)) + 3;

    parallelFor(
        static_cast<std::size_t>(bands), static_cast<std::size_t>(points.size()) * kWorkPerMark,
        [&](std::size_t b) {
            const int first = firstRow + static_cast<int>(b) * bandRows;
            const int end = std::min(endRow, first + bandRows);
            QVector<QPointF> reaching;
            for (const QPointF& p : points) {
                const double y = p.y() + dy;
                if (y + reach > first && y - reach < end) reaching.append(p);
            }
            if (reaching.isEmpty()) return;

            const int top = first - margin;  // the band image's first row, in the image's rows
            QImage band(image.width(), end - first + 2 * margin, image.format());
            if (band.isNull()) throw std::bad_alloc();
            uchar* const bandPixels = band.bits();
            const std::size_t bandBytes = static_cast<std::size_t>(end - first) * rowBytes;
            // Only the band's own rows matter: what a mark paints above and below is dropped.
            std::memset(bandPixels, 0, static_cast<std::size_t>(band.sizeInBytes()));
            std::memcpy(rowAt(bandPixels, margin), rowAt(pixels, first), bandBytes);
            {
                QCPPainter bandPainter(&band);
                bandPainter.setModes(state->modes);
                bandPainter.setRenderHints(state->hints);
                bandPainter.setAntialiasing(state->antialiasing);
                bandPainter.setCompositionMode(state->composition);
                bandPainter.setOpacity(state->opacity);
                bandPainter.setPen(state->pen);
                bandPainter.setBrush(state->brush);
                bandPainter.setWorldTransform(QTransform::fromTranslate(state->offset.x(), dy - top));
                if (state->clip) bandPainter.setClipRect(*state->clip);
                paint(bandPainter, reaching);
            }
            std::memcpy(rowAt(pixels, first), rowAt(bandPixels, margin), bandBytes);
        },
        kMaxThreads);
    return true;
}

}  // namespace matfit
