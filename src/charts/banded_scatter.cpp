#include "charts/banded_scatter.h"

#include <QImage>
#include <QPaintEngine>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <new>
#include <mutex>
#include <optional>
#include <vector>

#include "engine/numerics/parallel.h"

namespace matfit {
namespace {

/// Bands painted at once; each holds its image, a few hundred KB for a chart image.
constexpr std::size_t kMaxThreads = 8;
/// The fewest pixels across a band: marks that reach into two bands are painted twice.
constexpr int kMinBandWidth = 32;
/// Marks crowd into some rows and columns: more bands than threads keep every thread busy.
constexpr int kBandsPerThread = 3;
/// Arithmetic of one mark for parallelFor's estimate: a few microseconds of building,
/// filling and stroking its path.
constexpr std::size_t kWorkPerMark = 4000;
/// The raster engine's fills work on 16-byte blocks from where a row's pixels are
/// aligned so; a band's rows keep the image's alignment, so that every pixel is blended
/// by the same steps.
constexpr std::uintptr_t kAlignment = 16;

/// What the marks are painted with, taken from the painter before the bands start.
struct PainterState {
    QCPPainter::PainterModes modes;
    QPainter::RenderHints hints;
    bool antialiasing = false;
    QPainter::CompositionMode composition = QPainter::CompositionMode_SourceOver;
    qreal opacity = 1.0;
    QPen pen;
    QBrush brush;
    QPointF offset;             ///< the painter's translation (half a pixel when antialiased)
    std::optional<QRect> clip;  ///< in the painter's coordinates
};

std::optional<PainterState> bandableState(const QCPPainter& painter) {
    const QPaintDevice* device = painter.device();
    const QPaintEngine* engine = painter.paintEngine();
    if (!device || device->devType() != QInternal::Image || !engine || engine->type() != QPaintEngine::Raster ||
        static_cast<const QImage*>(device)->depth() != 32)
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

/// Pixels [first, end) along one of the image's axes that marks at coordinates
/// [lo, hi] reach, within [0, size).
std::pair<int, int> reachedSpan(double lo, double hi, double reach, int size) {
    const auto clamped = [size](double v) { return static_cast<int>(std::clamp(v, 0.0, static_cast<double>(size))); };
    return {clamped(std::floor(lo - reach)), clamped(std::ceil(hi + reach) + 1)};
}

/// Memory for the bands' images, a block for each thread, all taken on the calling
/// thread: what a painting thread allocates itself stays in that thread's own heap (one
/// of glibc's arenas) when it is freed, on top of what the rest of the program uses.
class BandMemory {
public:
    BandMemory(std::size_t blocks, std::size_t bytes) : bytes_(bytes) {
        for (std::size_t i = 0; i < blocks; ++i) {
            blocks_.emplace_back(new (std::nothrow) uchar[bytes]);
            if (!blocks_.back()) throw std::bad_alloc();
            free_.push_back(blocks_.back().get());
        }
    }

    std::size_t bytes() const { return bytes_; }

    /// A block while it lives; there is one for each band painted at once.
    class Lease {
    public:
        explicit Lease(BandMemory& memory) : memory_(memory) {
            const std::lock_guard lock(memory_.mutex_);
            block_ = memory_.free_.back();
            memory_.free_.pop_back();
        }
        ~Lease() {
            const std::lock_guard lock(memory_.mutex_);
            memory_.free_.push_back(block_);
        }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        uchar* block() const { return block_; }

    private:
        BandMemory& memory_;
        uchar* block_ = nullptr;
    };

private:
    std::size_t bytes_;
    std::vector<std::unique_ptr<uchar[]>> blocks_;
    std::vector<uchar*> free_;
    std::mutex mutex_;
};

/// A band's pixels, `rect` of the image, in `memory` (at least bytesFor(image, rect.size())),
/// its rows lying as the image's rows do against 16-byte blocks.
class BandImage {
public:
    static std::size_t bytesFor(const QImage& image, QSize size) {
        return strideFor(image, size.width()) * static_cast<std::size_t>(size.height()) + kAlignment;
    }

    BandImage(const QImage& image, QRect rect, uchar* memory)
        : rect_(rect), stride_(strideFor(image, rect.width())) {
        std::memset(memory, 0, bytesFor(image, rect.size()));
        const auto want = reinterpret_cast<std::uintptr_t>(pixelAt(image, rect.topLeft())) % kAlignment;
        const auto have = reinterpret_cast<std::uintptr_t>(memory) % kAlignment;
        first_ = memory + (want + kAlignment - have) % kAlignment;
        pixels_ = QImage(first_, rect.width(), rect.height(), static_cast<qsizetype>(stride_), image.format());
        if (pixels_.isNull()) throw std::bad_alloc();
    }

    QImage& pixels() { return pixels_; }

    /// Copies `part` (in the image's coordinates) from `image` into the band, or back.
    void copyIn(const QImage& image, QRect part) { copy(image, part, true); }
    void copyOut(const QImage& image, QRect part) { copy(image, part, false); }

private:
    /// As long as a row of `width` pixels and as long as the image's rows against 16 bytes.
    static std::size_t strideFor(const QImage& image, int width) {
        const auto imageStride = static_cast<std::size_t>(image.bytesPerLine());
        const auto rowBytes = static_cast<std::size_t>(width) * 4;
        return rowBytes + (imageStride - rowBytes % kAlignment) % kAlignment;
    }

    /// The pixels the image's painter paints into, not detached from them.
    static uchar* pixelAt(const QImage& image, QPoint p) {
        return const_cast<uchar*>(image.constScanLine(p.y())) + static_cast<std::ptrdiff_t>(p.x()) * 4;
    }

    void copy(const QImage& image, QRect part, bool in) {
        const auto bytes = static_cast<std::size_t>(part.width()) * 4;
        for (int y = part.top(); y <= part.bottom(); ++y) {
            uchar* band = first_ + static_cast<std::size_t>(y - rect_.top()) * stride_ +
                          static_cast<std::size_t>(part.left() - rect_.left()) * 4;
            uchar* whole = pixelAt(image, QPoint(part.left(), y));
            if (in)
                std::memcpy(band, whole, bytes);
            else
                std::memcpy(whole, band, bytes);
        }
    }

    QRect rect_;
    std::size_t stride_ = 0;
    uchar* first_ = nullptr;
    QImage pixels_;
};

}  // namespace

bool paintScatterInBands(QCPPainter& painter, const QVector<QPointF>& points, double reach,
                         const ScatterPainter& paint) {
    const std::optional<PainterState> state = bandableState(painter);
    if (!state) return false;
    if (!std::all_of(points.begin(), points.end(),
                     [](const QPointF& p) { return std::isfinite(p.x()) && std::isfinite(p.y()); }))
        return false;
    if (points.isEmpty()) return true;

    const auto& image = *static_cast<const QImage*>(painter.device());
    const auto byX = [](const QPointF& a, const QPointF& b) { return a.x() < b.x(); };
    const auto byY = [](const QPointF& a, const QPointF& b) { return a.y() < b.y(); };
    const auto [left, right] = std::minmax_element(points.begin(), points.end(), byX);
    const auto [top, bottom] = std::minmax_element(points.begin(), points.end(), byY);
    const QPointF offset = state->offset;
    const auto [firstColumn, endColumn] =
        reachedSpan(left->x() + offset.x(), right->x() + offset.x(), reach, image.width());
    const auto [firstRow, endRow] = reachedSpan(top->y() + offset.y(), bottom->y() + offset.y(), reach, image.height());
    if (firstColumn >= endColumn || firstRow >= endRow) return true;  // no mark reaches into the image
    const QRect reached(QPoint(firstColumn, firstRow), QPoint(endColumn - 1, endRow - 1));

    // Cut across the longer side: fewer marks reach into two bands.
    const bool columns = reached.width() >= reached.height();
    const int length = columns ? reached.width() : reached.height();
    const auto threads = static_cast<int>(std::min(kMaxThreads, workerCount()));
    const int bandWidth =
        std::max(kMinBandWidth, (length + kBandsPerThread * threads - 1) / (kBandsPerThread * threads));
    const int bands = (length + bandWidth - 1) / bandWidth;
    // A mark that reaches into a band lies wholly inside the band's image, with two pixels
    // to spare: the stroker clips outlines a pixel or two outside the image. Only at the
    // image's own edges is the band's image cut as the image is.
    const int margin = static_cast<int>(std::ceil(2 * reach)) + 3;
    const QSize largestBand = columns ? QSize(bandWidth + 2 * margin, reached.height() + 2 * margin)
                                      : QSize(reached.width() + 2 * margin, bandWidth + 2 * margin);
    BandMemory memory(static_cast<std::size_t>(std::min(threads, bands)), BandImage::bytesFor(image, largestBand));

    parallelFor(
        static_cast<std::size_t>(bands), static_cast<std::size_t>(points.size()) * kWorkPerMark,
        [&](std::size_t b) {
            const int first = (columns ? firstColumn : firstRow) + static_cast<int>(b) * bandWidth;
            const int end = std::min(columns ? endColumn : endRow, first + bandWidth);
            const auto reaches = [&](const QPointF& p) {
                const double at = columns ? p.x() + offset.x() : p.y() + offset.y();
                return at + reach > first && at - reach < end;
            };
            // Counted first: every thread holds a list at once.
            const auto count = std::count_if(points.begin(), points.end(), reaches);
            if (count == 0) return;
            QVector<QPointF> reaching;
            reaching.reserve(static_cast<qsizetype>(count));
            std::copy_if(points.begin(), points.end(), std::back_inserter(reaching), reaches);

            // Along the band, only where its marks reach: a line of points crosses each
            // band in a short stretch.
            const auto across = [&](const QPointF& p) { return columns ? p.y() + offset.y() : p.x() + offset.x(); };
            const auto [nearest, furthest] = std::minmax_element(
                reaching.begin(), reaching.end(),
                [&](const QPointF& a, const QPointF& b) { return across(a) < across(b); });
            const auto [from, to] = reachedSpan(across(*nearest), across(*furthest), reach,
                                                columns ? image.height() : image.width());
            const QRect own = columns ? QRect(first, from, end - first, to - from)
                                      : QRect(from, first, to - from, end - first);
            if (own.isEmpty()) return;  // the band's marks lie off the image
            const QRect bandRect = own.adjusted(-margin, -margin, margin, margin) & image.rect();
            Q_ASSERT(BandImage::bytesFor(image, bandRect.size()) <= memory.bytes());
            const BandMemory::Lease lease(memory);
            BandImage band(image, bandRect, lease.block());
            // Only the band's own pixels matter: what a mark paints around them is dropped.
            band.copyIn(image, own);
            {
                QCPPainter bandPainter(&band.pixels());
                bandPainter.setModes(state->modes);
                bandPainter.setRenderHints(state->hints);
                bandPainter.setAntialiasing(state->antialiasing);
                bandPainter.setCompositionMode(state->composition);
                bandPainter.setOpacity(state->opacity);
                bandPainter.setPen(state->pen);
                bandPainter.setBrush(state->brush);
                bandPainter.setWorldTransform(
                    QTransform::fromTranslate(offset.x() - bandRect.left(), offset.y() - bandRect.top()));
                if (state->clip) bandPainter.setClipRect(*state->clip);
                paint(bandPainter, reaching);
            }
            band.copyOut(image, own);
        },
        static_cast<std::size_t>(threads));
    return true;
}

}  // namespace matfit
