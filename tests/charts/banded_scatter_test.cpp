#include "charts/banded_scatter.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>

#include <random>

namespace matfit {
namespace {

/// A background that is not flat, so that every blend of a mark shows in the pixels.
QImage stripedImage(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) row[x] = qRgb((x * 7) & 0xff, (y * 5) & 0xff, ((x + y) * 3) & 0xff);
    }
    return image;
}

/// Points strewn over the image and past its edges, crowded in a few spots (where most
/// marks overlap), with some on the edges themselves.
QVector<QPointF> strewnPoints(QSize size, int count) {
    std::mt19937 random(7);
    std::uniform_real_distribution<double> x(-20, size.width() + 20), y(-20, size.height() + 20);
    std::normal_distribution<double> near(0, 6);
    QVector<QPointF> points;
    for (int i = 0; i < count; ++i) {
        if (i % 3 == 0)
            points.append({size.width() / 3.0 + near(random), size.height() / 2.0 + near(random)});
        else
            points.append({x(random), y(random)});
    }
    for (const double edge : {0.0, 0.4, double(size.height()) - 0.6, double(size.height())})
        points.append({size.width() / 2.0, edge});
    for (const double edge : {0.0, double(size.width()) - 0.3}) points.append({edge, size.height() / 4.0});
    return points;
}

struct BandCase {
    const char* name;
    QSize size;
    QPointF translation;  ///< on top of antialiasing's half pixel
    std::optional<QRect> clip;
    QCPScatterStyle::ScatterShape shape;  ///< a circle or a disc
    double markSize;
};

void PrintTo(const BandCase& c, std::ostream* out) { *out << c.name; }

class BandedScatter : public ::testing::TestWithParam<BandCase> {};

/// Sets up a painter as a plot's layer would before its scatters: antialiased, moved,
/// clipped to the axis rect.
void prepare(QCPPainter& painter, const BandCase& c) {
    painter.setAntialiasing(true);
    painter.translate(c.translation);
    if (c.clip) painter.setClipRect(*c.clip);
}

TEST_P(BandedScatter, PaintsThePixelsOneThreadPaints) {
    const BandCase& c = GetParam();
    const QCPScatterStyle style(c.shape, QPen(Qt::black, 1), QColor(0, 0, 255), c.markSize);
    const QVector<QPointF> points = strewnPoints(c.size, 30000);
    const auto paintMarks = [&style](QCPPainter& painter, const QVector<QPointF>& marks) {
        style.applyTo(&painter, QPen());
        for (const QPointF& p : marks) style.drawShape(&painter, p);
    };
    // A circle's pixels lie within its radius, half the pen's width and a pixel and a
    // half of antialiasing of its point.
    const double reach = c.markSize / 2 + 2;

    QImage serial = stripedImage(c.size);
    {
        QCPPainter painter(&serial);
        prepare(painter, c);
        paintMarks(painter, points);
    }
    QImage banded = stripedImage(c.size);
    {
        QCPPainter painter(&banded);
        prepare(painter, c);
        ASSERT_TRUE(paintScatterInBands(painter, points, reach, paintMarks));
    }
    ASSERT_NE(serial, stripedImage(c.size));
    int differing = 0;
    for (int y = 0; y < c.size.height(); ++y) {
        for (int x = 0; x < c.size.width(); ++x) differing += serial.pixel(x, y) != banded.pixel(x, y);
    }
    EXPECT_EQ(differing, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BandedScatter,
    ::testing::Values(
        // Wider than high: cut into columns; an odd width puts rows off 16-byte blocks.
        BandCase{"OddWidthColumns", {517, 389}, {}, QRect(40, 13, 455, 350), QCPScatterStyle::ssCircle, 5},
        // Higher than wide: cut into rows, no clip, marks cut by the image's own edges.
        BandCase{"RowsUnclipped", {301, 677}, {}, std::nullopt, QCPScatterStyle::ssCircle, 5},
        // Moved by whole and by fractions of pixels.
        BandCase{"Moved", {640, 480}, {3, -7.25}, QRect(10, 10, 600, 440), QCPScatterStyle::ssCircle, 7},
        // A chart image's size and axis rect, with discs.
        BandCase{"ChartImage", {1200, 900}, {}, QRect(65, 39, 1120, 741), QCPScatterStyle::ssDisc, 6}),
    [](const ::testing::TestParamInfo<BandCase>& info) { return std::string(info.param.name); });

TEST(BandedScatterRefuses, APainterItCannotCutLeavesThePointsToTheCaller) {
    const QVector<QPointF> points{{10, 10}, {20, 20}};
    bool painted = false;
    const auto paint = [&painted](QCPPainter&, const QVector<QPointF>&) { painted = true; };

    QPixmap pixmap(64, 64);
    QCPPainter onPixmap(&pixmap);
    EXPECT_FALSE(paintScatterInBands(onPixmap, points, 5, paint));

    QImage image(64, 64, QImage::Format_RGB32);
    QCPPainter rotated(&image);
    rotated.rotate(30);
    EXPECT_FALSE(paintScatterInBands(rotated, points, 5, paint));
    rotated.resetTransform();
    EXPECT_FALSE(paintScatterInBands(rotated, {{10, 10}, {qQNaN(), 4}}, 5, paint));
    rotated.setClipRegion(QRegion(0, 0, 10, 10) + QRegion(30, 30, 10, 10));
    EXPECT_FALSE(paintScatterInBands(rotated, points, 5, paint));
    EXPECT_FALSE(painted);
}

}  // namespace
}  // namespace matfit
