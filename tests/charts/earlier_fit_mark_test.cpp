#include "charts/earlier_fit_mark.h"

#include <gtest/gtest.h>

#include "charts/chart_layout.h"
#include "charts/scatter_chart.h"
#include "chart_test_support.h"

namespace matfit {
namespace {

using test::makePlot;

TEST(EarlierFitMark, GreysThePictureUntilTheNextDrawingRemovesIt) {
    auto chart = makePlot();
    plotScatterChart(*chart, {{1, 1.1}, {2, 1.9}, {3, 3.2}}, "密度", {});
    const int items = chart->itemCount();
    const QImage before = chart->toPixmap(300, 200).toImage();

    markAsEarlierFit(*chart, QStringLiteral("上次拟合：a.csv · 密度"));
    markAsEarlierFit(*chart, QStringLiteral("上次拟合：b.csv · 密度"));
    EXPECT_EQ(earlierFitCaption(*chart), QStringLiteral("上次拟合：b.csv · 密度")) << "a new mark replaces the old";
    EXPECT_EQ(chart->itemCount(), items + 2) << "one veil and one caption";
    EXPECT_EQ(chart->plottableCount(), 3) << "the picture itself stays";
    // The veil lies over the whole picture: the plot's dark points and axes turn lighter.
    const QImage after = chart->toPixmap(300, 200).toImage();
    const auto darkPixels = [](const QImage& image) {
        int dark = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) dark += qGray(image.pixel(x, y)) < 100;
        return dark;
    };
    EXPECT_LT(darkPixels(after), darkPixels(before) / 2);

    plotScatterChart(*chart, {{1, 1}, {2, 2}}, "密度", {});
    EXPECT_TRUE(earlierFitCaption(*chart).isEmpty());
}

}  // namespace
}  // namespace matfit
