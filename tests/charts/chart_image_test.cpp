/*
 * Exercises the way a chart becomes a PNG or PDF file: saving it directly, through the right-click
 * menu, and through helpers that draw and save without a window. A typical test fills a plot from
 * makePlot, saves it into the fixture's scratch folder and judges the result by reading the file
 * back. The menu tests put lambdas in place of the path question and the error box, so no dialog
 * opens. Two tests swap shared hooks, the default menu seams and the opener for temporary files,
 * and hand the earlier ones back before checking results.
 */
#include "charts/chart_image.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QMenu>

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "engine/files/file_replace.h"
#include "charts/chart_layout.h"
#include "charts/offscreen_charts.h"
#include "charts/scatter_chart.h"
#include "charts/signed_residual_chart.h"
#include "chart_test_support.h"
#include "support/scratch_folder.h"

namespace matfit {
namespace {

using test::makePlot;
using test::Recorder;

class ChartImage : public ::testing::Test {
protected:
    // The name goes to the scratch folder as bytes in the local file encoding and comes back
    // through decodeName, so non-ASCII names survive. The path need not exist; some tests check
    // that it does not.
    QString pathOf(const QString& name) const {
        return QFile::decodeName(QByteArray::fromStdString(dir.file(QFile::encodeName(name).toStdString())));
    }
    QString folder() const { return QFile::decodeName(QByteArray::fromStdString(dir.path())); }
    test::ScratchFolder dir;
};

// Returns at most the given number of bytes. A file that cannot be opened gives an empty array,
// just as an empty file does.
QByteArray headOf(const QString& path, int bytes) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(bytes) : QByteArray();
}

// Reads up to 1 << 24 = 16,777,216 bytes, so a longer file would be compared by its beginning
// only.
QByteArray bytesOf(const QString& path) { return headOf(path, 1 << 24); }

TEST_F(ChartImage, SavesPngAt1200By900OrPdfByTheSuffix) {
    auto chart = makePlot();
    plotScatterChart(*chart, {{1, 2}, {2, 3}, {3, 5}}, "密度", {});

    ASSERT_TRUE(saveChartImage(*chart, pathOf("chart.png")));
    const QImage image(pathOf("chart.png"));
    EXPECT_EQ(image.size(), QSize(1200, 900));

    ASSERT_TRUE(saveChartImage(*chart, pathOf("chart.PDF")));
    // A PDF file starts with this signature, so the content is checked and not just the name. The
    // upper-case suffix shows that the choice of format ignores case.
    EXPECT_EQ(headOf(pathOf("chart.PDF"), 4), "%PDF");

    EXPECT_FALSE(saveChartImage(*chart, pathOf("missing-folder/chart.png")));
    // The widget's own layout is back for hit tests.
    EXPECT_LE(chart->axisRect()->outerRect().right(), 600);
}

TEST_F(ChartImage, PixelsAreThoseOfThePlotsOwnPixmapWithManyPointsPaintedInBands) {
    // Enough points spread over the plot that they are painted on several threads, at a
    // size that lines up with nothing.
    std::vector<PredictionPair> pairs;
    // The points are computed, not random, so each run draws the same picture. The truths swing by
    // 3 around a drift from 0 to about 4. Every 17th point strays by up to 2.0, the others by up
    // to 0.4: i = 0 gives the pair (0, 2).
    for (int i = 0; i < 40000; ++i) {
        const double truth = std::sin(i * 0.37) * 3 + i * 1e-4;
        pairs.push_back({truth, truth + std::cos(i * 1.91) * (i % 17 == 0 ? 2.0 : 0.4)});
    }
    const QSize size(1013, 757);
    auto scatter = makePlot();
    ASSERT_TRUE(plotScatterChart(*scatter, pairs, "密度", {}).drawn);
    auto residuals = makePlot();
    ASSERT_TRUE(plotSignedResidualChart(*residuals, signedResidualFigures(pairs, 0.3), "密度"));
    for (QCustomPlot* chart : {scatter.get(), residuals.get()}) {
        // QCustomPlot's own rendering at the same size is the reference, so splitting the work
        // over threads may not change a single pixel.
        const QImage expected = chart->toPixmap(size.width(), size.height()).toImage();
        const QImage pixels = chartPixels(*chart, size);
        // Checked separately so that a differing format is named as such; the image comparison
        // below only answers yes or no.
        ASSERT_EQ(pixels.format(), expected.format());
        EXPECT_TRUE(pixels == expected);
    }
}

TEST_F(ChartImage, RightClickMenuSavesThroughTheAskedPathAndReportsFailures) {
    auto chart = makePlot();
    plotScatterChart(*chart, {{1, 2}, {2, 3}}, "", {});
    QString answer;
    QStringList errors;
    // The first function answers with the path to save to, the second receives error texts. Both
    // capture by reference, so changing `answer` later steers the next save without installing the
    // menu again.
    installSaveImageMenu(*chart, {},
                         {[&answer](QWidget*, const QString&) { return answer; },
                          [&errors](QWidget*, const QString& text) { errors << text; }});

    // Emits the signal a right click would cause, then finds the menu among the chart's children.
    // The menu is deleted at the end so that the next call finds its own and not a stale one. A
    // failing ASSERT in here leaves only the lambda, not the test.
    const auto triggerSave = [&chart] {
        emit chart->customContextMenuRequested(QPoint(20, 20));
        QMenu* menu = chart->findChild<QMenu*>();
        ASSERT_NE(menu, nullptr);
        ASSERT_EQ(menu->actions().size(), 1);
        EXPECT_EQ(menu->actions()[0]->text(), "保存图片…");
        menu->actions()[0]->trigger();
        menu->close();
        delete menu;
    };

    answer = pathOf("menu.png");
    triggerSave();
    EXPECT_EQ(QImage(answer).size(), QSize(1200, 900));
    EXPECT_TRUE(errors.isEmpty());

    answer = pathOf("no-such-folder/menu.png");
    triggerSave();
    EXPECT_EQ(errors, QStringList{"图片保存失败:" + answer});

    answer.clear();  // cancelled: nothing happens
    triggerSave();
    // Still the one error from the failed save before: an empty path counts as cancelled and is
    // not reported.
    EXPECT_EQ(errors.size(), 1);
}

TEST_F(ChartImage, TheMenuStartsTheDialogAtTheSuggestedPathOfTheMoment) {
    auto chart = makePlot();
    QString suggestion;
    QStringList asked;
    // The suggestion is a function, not a fixed string, because the file name may change after the
    // menu is installed; each round must see the value of that moment.
    installSaveImageMenu(*chart, [&suggestion] { return suggestion; },
                         {[&asked](QWidget*, const QString& suggested) {
                              asked << suggested;
                              // An empty answer cancels the save, so the error function, left
                              // empty here, is not needed.
                              return QString();
                          },
                          {}});
    for (const QString& path : {QString(), folder() + "/a.csv_散点图.png", folder() + "/b.csv_散点图.png"}) {
        suggestion = path;
        emit chart->customContextMenuRequested(QPoint(20, 20));
        QMenu* menu = chart->findChild<QMenu*>();
        ASSERT_NE(menu, nullptr);
        menu->actions().value(0)->trigger();
        // Removes this round's menu, so that findChild cannot return it in the next round.
        delete menu;
    }
    EXPECT_EQ(asked, (QStringList{QString(), folder() + "/a.csv_散点图.png", folder() + "/b.csv_散点图.png"}));
}

TEST_F(ChartImage, DefaultSeamsAnswerMenusThatBroughtNoneOfTheirOwn) {
    auto chart = makePlot();
    plotScatterChart(*chart, {{1, 2}, {2, 3}}, "", {});
    installSaveImageMenu(*chart, [] { return QStringLiteral("/data/x.csv_散点图.png"); });
    QStringList asked, errors;
    // The defaults are replaced after the menu was installed and must still take effect, so they
    // have to be looked up when the menu is used.
    const ImageMenuSeams earlier = setDefaultImageMenuSeams(
        {[&](QWidget*, const QString& suggested) {
             asked << suggested;
             // The folder does not exist, so a single click exercises both functions: the path is
             // asked for, then the save fails and is reported.
             return pathOf("no-such-folder/x.png");
         },
         [&errors](QWidget*, const QString& text) { errors << text; }});
    emit chart->customContextMenuRequested(QPoint(20, 20));
    QMenu* menu = chart->findChild<QMenu*>();
    ASSERT_NE(menu, nullptr);
    menu->actions().value(0)->trigger();
    delete menu;
    // The replaced functions refer to this test's local variables, so they must not stay installed
    // after it ends.
    setDefaultImageMenuSeams(earlier);
    EXPECT_EQ(asked, QStringList{"/data/x.csv_散点图.png"});
    EXPECT_EQ(errors, QStringList{"图片保存失败:" + pathOf("no-such-folder/x.png")});
}

TEST_F(ChartImage, ScatterImagesCarryTheFittedLineUnderThePlotInPlaceOfTheWindowsLabels) {
    auto chart = makePlot();
    const ScatterChartOutcome outcome = plotScatterChart(*chart, {{1, 2}, {2, 3}, {3, 5}}, "密度", {});
    // Traced by hand: the means are 2 and 10/3, so the slope is 3/2 = 1.5 and the intercept 10/3 -
    // 3 = 0.333333. The squared residuals sum to 1/6 against a total of 14/3, giving R² = 1 - 1/28
    // = 0.964286.
    ASSERT_EQ(outcome.hint, "实际拟合线 (y=1.500000x+0.333333, R²=0.964286)");
    EXPECT_EQ(imageCaption(*chart), outcome.hint);
    keepBottomRoomForWidgets(*chart, 40);  // as the window does for its labels

    QRect captionRect;
    withImageLayout(*chart, [&] {
        // The pixmap is thrown away; drawing it makes the layout settle at the image's size,
        // without which the rects read below would still be those of the window.
        chart->toPixmap(kChartImageSize.width(), kChartImageSize.height());
        QCPTextElement* caption = nullptr;
        for (QCPLayoutElement* element : chart->plotLayout()->elements(false)) {
            auto* text = qobject_cast<QCPTextElement*>(element);
            if (text && text->text() == outcome.hint) caption = text;
        }
        ASSERT_NE(caption, nullptr) << "the caption is part of the image's layout";
        captionRect = caption->outerRect();
        EXPECT_GE(captionRect.top(), chart->legend->outerRect().bottom()) << "under the legend";
        EXPECT_GE(captionRect.bottom(), kChartImageSize.height() - 2) << "no room left for the window's labels";
    });
    EXPECT_EQ(chart->plotLayout()->elementCount(), 3) << "title, axis rect and legend again";
    // The 40 pixels reserved for the window's labels are absent from the image but must return
    // afterwards.
    EXPECT_EQ(chart->plotLayout()->margins().bottom(), 40);

    // The saved picture has the text where the layout put it.
    ASSERT_TRUE(saveChartImage(*chart, pathOf("scatter.png")));
    const QImage image(pathOf("scatter.png"));
    // Counts dark pixels inside the caption's rect. A merely reserved, blank strip would have next
    // to none, so the count shows that the text was really painted.
    int dark = 0;
    for (int y = captionRect.top(); y <= captionRect.bottom(); ++y) {
        for (int x = captionRect.left(); x <= captionRect.right(); ++x) dark += qGray(image.pixel(x, y)) < 100;
    }
    EXPECT_GT(dark, 100);

    plotScatterChart(*chart, {}, "密度", {});
    EXPECT_TRUE(imageCaption(*chart).isEmpty()) << "an empty chart has no equation to show";
}

TEST_F(ChartImage, OffscreenHelpersDrawAndSaveEveryChart) {
    Recorder rec;
    EXPECT_TRUE(saveScatterChartImage({{1, 2}, {2, 3}, {3, 5}}, "密度", pathOf("s.png"), rec.logFn()));
    EXPECT_EQ(QImage(pathOf("s.png")).size(), QSize(1200, 900));
    EXPECT_EQ(rec.log.size(), 4);

    EXPECT_TRUE(saveResidualChartImage({0, 10, 20, 30}, pathOf("r.png"), rec.report()));
    EXPECT_EQ(QImage(pathOf("r.png")).size(), QSize(1200, 900));

    const std::vector<CvScore> scores{{0.1, 2.0, {}, 0.5}, {0.2, 1.5, {}, 0.4}, {0.3, 1.8, {}, 0.5}};
    EXPECT_TRUE(saveCvCurveChartImage(scores, 0.2, 0.3, pathOf("cv.png")));
    EXPECT_EQ(QImage(pathOf("cv.png")).size(), QSize(1200, 900));

    EXPECT_FALSE(saveScatterChartImage({}, "", pathOf("none.png")));
    EXPECT_FALSE(saveResidualChartImage({0.0}, pathOf("none.png"), rec.report()));
    EXPECT_FALSE(saveCvCurveChartImage({{0.1, std::nullopt, {}, std::nullopt}}, 0.1, 0.1, pathOf("none.png")));
    // Each refused chart was aimed at this one name, so its absence shows that none of them wrote
    // a file.
    EXPECT_FALSE(QFile::exists(pathOf("none.png")));
    // Only the residual helper was handed the message recorder, so its refusal is the one message
    // expected.
    EXPECT_EQ(rec.messages, QStringList{"无有效相对残差数据！"});
}


TEST_F(ChartImage, AFailingDiskKeepsTheEarlierImagesAndReportsFailure) {
    // On Linux this device opens normally, but writing to it fails with "no space left"; systems
    // without it skip the test.
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    auto chart = makePlot();
    plotScatterChart(*chart, {{1, 2}, {2, 3}, {3, 5}}, "密度", {});
    const QStringList names{"chart.png", "chart.pdf", "s.png"};
    for (const QString& name : names) ASSERT_TRUE(saveChartImage(*chart, pathOf(name)));
    QList<QByteArray> earlier;
    for (const QString& name : names) earlier << bytesOf(pathOf(name));

    // Every write to a temporary file fails as on a full disk.
    const TemporaryFileOpener opener =
        setTemporaryFileOpener([](const std::string&) { return std::fopen("/dev/full", "wb"); });
    // Different points from the first save, so an image that was overwritten after all would
    // differ in its bytes.
    plotScatterChart(*chart, {{1, 1}, {2, 2}, {3, 3}, {4, 4}}, "密度", {});
    const bool pngSaved = saveChartImage(*chart, pathOf("chart.png"));
    const bool pdfSaved = saveChartImage(*chart, pathOf("chart.pdf"));
    const bool helperSaved = saveScatterChartImage({{1, 1}, {2, 2}}, "密度", pathOf("s.png"));
    // The usual opener returns before any expectation is checked, so later tests write real files
    // again.
    setTemporaryFileOpener(opener);

    EXPECT_FALSE(pngSaved);
    EXPECT_FALSE(pdfSaved);
    EXPECT_FALSE(helperSaved);
    for (int i = 0; i < names.size(); ++i) EXPECT_EQ(bytesOf(pathOf(names[i])), earlier[i]) << names[i].toStdString();
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files | QDir::NoDotAndDotDot).size(), names.size()) << "no temporaries left";
}

TEST_F(ChartImage, AFolderInTheImagesPlaceIsRefusedAndLeftAsItWas) {
    auto chart = makePlot();
    plotScatterChart(*chart, {{1, 2}, {2, 3}}, "", {});
    for (const QString name : {"folder.png", "folder.pdf"}) {
        ASSERT_TRUE(QDir(folder()).mkdir(name));
        EXPECT_FALSE(saveChartImage(*chart, pathOf(name))) << name.toStdString();
        EXPECT_TRUE(QFileInfo(pathOf(name)).isDir());
        // The folder must stay empty too: the image may not end up inside it under another name.
        EXPECT_TRUE(QDir(pathOf(name)).isEmpty());
    }
    EXPECT_FALSE(saveResidualChartImage({0, 10, 20, 30}, pathOf("folder.png")));
}

}  // namespace
}  // namespace matfit
