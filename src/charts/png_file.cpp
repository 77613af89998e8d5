#include "charts/png_file.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/numerics/parallel.h"

namespace matfit {
namespace {

constexpr std::string_view kSignature{"\x89PNG\r\n\x1a\n", 8};
constexpr unsigned char kNoFilter = 0;
constexpr unsigned char kBitDepth = 8;
constexpr unsigned char kColourTypeRgb = 2;
constexpr unsigned char kDotsPerMetre = 1;  // pHYs unit

void appendBigEndian(QByteArray& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.append(static_cast<char>((value >> shift) & 0xff));
}

/// A chunk: length, type, data, and the CRC of type and data.
void appendChunk(QByteArray& out, const char (&type)[5], const QByteArray& data) {
    appendBigEndian(out, static_cast<std::uint32_t>(data.size()));
    const qsizetype start = out.size();
    out.append(type, 4);
    out.append(data);
    const auto* crcStart = reinterpret_cast<const Bytef*>(out.constData() + start);
    appendBigEndian(out, static_cast<std::uint32_t>(crc32(0, crcStart, static_cast<uInt>(out.size() - start))));
}

/// Rows [first, last) of the image (RGB32 or RGB888), each as R, G, B bytes after a byte
/// naming no filter.
QByteArray unfilteredRows(const QImage& image, int first, int last) {
    const auto width = static_cast<std::size_t>(image.width());
    const std::size_t stride = 3 * width;
    QByteArray rows(static_cast<qsizetype>((stride + 1) * static_cast<std::size_t>(last - first)), Qt::Uninitialized);
    char* out = rows.data();
    for (int y = first; y < last; ++y) {
        *out++ = static_cast<char>(kNoFilter);
        if (image.format() == QImage::Format_RGB888) {
            const uchar* line = image.constScanLine(y);
            std::copy(line, line + stride, out);
            out += stride;
            continue;
        }
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (std::size_t x = 0; x < width; ++x) {
            *out++ = static_cast<char>(qRed(line[x]));
            *out++ = static_cast<char>(qGreen(line[x]));
            *out++ = static_cast<char>(qBlue(line[x]));
        }
    }
    return rows;
}

/// The image's rows as one zlib stream. Bands of rows are deflated on all cores, each
/// ended on a byte boundary (a sync flush) so that their raw streams join into one, as
/// pigz does; the checksum of the whole is combined from the bands'.
QByteArray compressedRows(const QImage& rgb) {
    constexpr int kRowsPerBand = 32;  // about 100 KB of a chart's rows
    const int bands = std::max(1, (rgb.height() + kRowsPerBand - 1) / kRowsPerBand);
    struct Band {
        QByteArray deflated;
        uLong adler = 0;
        uLong length = 0;
        bool ok = false;
    };
    std::vector<Band> parts(static_cast<std::size_t>(bands));
    // A few threads do it in a few milliseconds; each holds a band and zlib's state
    // (some 300 KB), which all cores would add to the program's peak memory.
    constexpr std::size_t kThreads = 4;
    parallelFor(
        parts.size(), static_cast<std::size_t>(rgb.sizeInBytes()), [&](std::size_t b) {
        const int first = static_cast<int>(b) * kRowsPerBand;
        const QByteArray rows = unfilteredRows(rgb, first, std::min(rgb.height(), first + kRowsPerBand));
        Band& band = parts[b];
        band.length = static_cast<uLong>(rows.size());
        band.adler = adler32(adler32(0, nullptr, 0), reinterpret_cast<const Bytef*>(rows.constData()), band.length);
        z_stream stream{};
        constexpr int kRawDeflate = -MAX_WBITS;  // no zlib header or checksum of its own
        if (deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, kRawDeflate, MAX_MEM_LEVEL - 1, Z_DEFAULT_STRATEGY) != Z_OK)
            return;
        band.deflated.resize(static_cast<qsizetype>(deflateBound(&stream, band.length) + 16));
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(rows.constData()));
        stream.avail_in = static_cast<uInt>(band.length);
        stream.next_out = reinterpret_cast<Bytef*>(band.deflated.data());
        stream.avail_out = static_cast<uInt>(band.deflated.size());
        const bool last = b + 1 == parts.size();
        const int status = deflate(&stream, last ? Z_FINISH : Z_SYNC_FLUSH);
        band.ok = last ? status == Z_STREAM_END : status == Z_OK && stream.avail_in == 0;
        band.deflated.resize(static_cast<qsizetype>(stream.total_out));
        band.deflated.squeeze();
        deflateEnd(&stream);
    }, kThreads);
    constexpr char kZlibHeader[] = {0x78, 0x01};  // deflate, 32 KB window, fastest level
    QByteArray packed(kZlibHeader, 2);
    uLong adler = adler32(0, nullptr, 0);
    for (const Band& band : parts) {
        if (!band.ok) return {};
        packed.append(band.deflated);
        adler = adler32_combine(adler, band.adler, static_cast<z_off_t>(band.length));
    }
    appendBigEndian(packed, static_cast<std::uint32_t>(adler));
    return packed;
}

}  // namespace

QByteArray opaquePngBytes(const QImage& image) {
    if (image.isNull() || image.hasAlphaChannel()) return {};
    const bool direct = image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_RGB888;
    const QImage rgb = direct ? image : image.convertToFormat(QImage::Format_RGB888);
    const QByteArray idat = compressedRows(rgb);
    if (idat.isEmpty()) return {};

    QByteArray header;
    appendBigEndian(header, static_cast<std::uint32_t>(rgb.width()));
    appendBigEndian(header, static_cast<std::uint32_t>(rgb.height()));
    // Bit depth, colour type, then deflate compression, adaptive filtering and no
    // interlace (each method 0).
    for (const unsigned char byte : {kBitDepth, kColourTypeRgb, uchar{0}, uchar{0}, uchar{0}})
        header.append(static_cast<char>(byte));
    QByteArray resolution;
    appendBigEndian(resolution, static_cast<std::uint32_t>(image.dotsPerMeterX()));
    appendBigEndian(resolution, static_cast<std::uint32_t>(image.dotsPerMeterY()));
    resolution.append(static_cast<char>(kDotsPerMetre));

    QByteArray file(kSignature.data(), static_cast<qsizetype>(kSignature.size()));
    appendChunk(file, "IHDR", header);
    appendChunk(file, "pHYs", resolution);
    appendChunk(file, "IDAT", idat);
    appendChunk(file, "IEND", {});
    return file;
}

}  // namespace matfit
