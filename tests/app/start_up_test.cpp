// The window as it comes up, its controls, and how they follow a resize.
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSplitter>
#include <QTabBar>
#include <QTest>

#include "window_fixture.h"

namespace matfit::test {
namespace {

using StartUp = WindowTest;

TEST_F(StartUp, ShowsTheAboutPageAnEmptyLogAndABlankGrid) {
    TfrmMain& w = *form;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("材料数据模型拟合工具"));
    EXPECT_EQ(w.size(), QSize(1184, 761));
    EXPECT_FALSE(w.windowIcon().isNull());

    EXPECT_FALSE(w.dataLoaded);
    EXPECT_FALSE(w.fitted);
    EXPECT_FALSE(w.scatterDrawn);
    EXPECT_FALSE(w.residualChartDrawn);
    EXPECT_EQ(w.featureStartCol, 0);
    EXPECT_TRUE(w.workspace.rows().empty());
    EXPECT_TRUE(w.workspace.pairs().empty());

    EXPECT_TRUE(logLines().isEmpty()) << "the design's placeholder text must be gone";
    EXPECT_EQ(w.sgData->colCount(), 10);
    EXPECT_EQ(w.sgData->rowCount(), 2);
    EXPECT_EQ(gridRow(0), QStringList({"序号", "", "", "", "", "", "", "", "", ""}));
    EXPECT_EQ(gridRow(1), QStringList(10, QString()));
    EXPECT_EQ(w.sgData->colWidth(0), 60);

    EXPECT_EQ(w.edtFeatureStartCol->text(), "1");
    EXPECT_EQ(w.udFeatureStartCol->minimum(), 1);
    EXPECT_EQ(w.udFeatureStartCol->position(), 1);
    EXPECT_EQ(w.udFeatureStartCol->maximum(), 100);
    EXPECT_TRUE(w.edtTargetProperty->text().isEmpty());
    EXPECT_TRUE(w.lFileName->text().isEmpty());
    EXPECT_TRUE(w.lHint->text().isEmpty());
    EXPECT_TRUE(w.lXY->text().isEmpty());

    EXPECT_EQ(w.pgMain->currentWidget(), w.tsAbout);
    EXPECT_TRUE(w.pgMain->tabBar()->isHidden());
    EXPECT_EQ(w.odMain.filter, QStringLiteral("CSV文件 (*.csv)|*.csv|所有文件 (*.*)|*.*"));
    EXPECT_EQ(w.odMain.title, QStringLiteral("选择玻璃配方CSV数据文件"));
    EXPECT_EQ(w.odMain.defaultExt, "csv");
    EXPECT_TRUE(w.lAbout->text().startsWith(QStringLiteral("材料数据模型拟合工具\r\n（")));
}

TEST_F(StartUp, ShowsTheWorkingButtonsAndNeverTheLegacyOnes) {
    TfrmMain& w = *form;
    w.show();
    const std::pair<QPushButton*, const char*> working[] = {
        {w.btnLoadCSV, "加载.CSV数据"}, {w.btnRidgeClass, "拟合"},   {w.btnDrawScatter, "散点图"},
        {w.btnDrawPareto, "残差图"},    {w.btnExportMD, "导出模型"}, {w.btnClearLog, "清空日志"},
        {w.btnHelp, "使用说明"},        {w.btnAbout, "关于"},
    };
    for (const auto& [button, caption] : working) {
        EXPECT_EQ(button->text(), QString::fromUtf8(caption));
        EXPECT_TRUE(button->isVisible() && button->isEnabled()) << caption;
    }
    const std::pair<QPushButton*, const char*> legacy[] = {
        {w.btnLoadData, "加载数据"},
        {w.btnLineFit, "单变量线性拟合"},
        {w.btnMultiFit, "多变量线性拟合"},
        {w.btnMultiFitRidge, "岭回归多元拟合"},
    };
    for (const auto& [button, caption] : legacy) {
        EXPECT_EQ(button->text(), QString::fromUtf8(caption));
        EXPECT_FALSE(button->isVisible()) << caption;
    }
}

TEST_F(StartUp, PageControlKeysDoNotSwitchPages) {
    TfrmMain& w = *form;
    w.show();
    const std::pair<Qt::Key, Qt::KeyboardModifiers> keys[] = {
        {Qt::Key_Tab, Qt::ControlModifier},
        {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier},
        {Qt::Key_PageDown, Qt::ControlModifier},
        {Qt::Key_PageUp, Qt::ControlModifier},
    };
    for (const auto& [key, modifiers] : keys) {
        QTest::keyClick(w.pgMain, key, modifiers);
        EXPECT_EQ(w.pgMain->currentWidget(), w.tsAbout) << key;
    }
}

TEST_F(StartUp, ResizingKeepsEachControlOnItsAnchoredEdges) {
    TfrmMain& w = *form;
    w.show();
    w.resize(1184 + 100, 761 + 50);
    struct Case {
        QWidget* control;
        QRect expected;
    };
    const Case cases[] = {
        {w.Label1, {8, 26, 65, 15}},                   // left, top
        {w.edtTargetProperty, {434, 24, 193, 23}},     // left, top
        {w.splPanes, {8, 53, 1165 + 100, 656 + 50}},  // all four: the grid, the log and the charts
        {w.lFileName, {9, 720 + 50, 448 + 100, 33}},   // left, right, bottom
        {w.btnLoadCSV, {475 + 100, 728 + 50, 90, 25}}, // right, bottom
        {w.btnAbout, {1108 + 100, 728 + 50, 61, 25}},  // right, bottom
        {w.btnLineFit, {95, 728 + 50, 105, 25}},       // left, bottom
    };
    const auto text = [](QRect r) { return QString::asprintf("%d,%d %dx%d", r.x(), r.y(), r.width(), r.height()).toStdString(); };
    for (const Case& c : cases)
        EXPECT_EQ(text(c.control->geometry()), text(c.expected)) << c.control->objectName().toStdString();
}

/// A pane's place in the window's coordinates, as "x,y wxh".
std::string placeInWindow(const TfrmMain& w, const QWidget& pane) {
    const QRect r(pane.mapTo(&w, QPoint(0, 0)), pane.size());
    return QString::asprintf("%d,%d %dx%d", r.x(), r.y(), r.width(), r.height()).toStdString();
}

TEST_F(StartUp, PanesSitAsDesignedAndAWiderWindowWidensEachInProportion) {
    TfrmMain& w = *form;
    w.show();
    EXPECT_EQ(placeInWindow(w, *w.sgData), "8,53 619x656");
    EXPECT_EQ(placeInWindow(w, *w.memoResult), "633,53 185x656");
    EXPECT_EQ(placeInWindow(w, *w.pgMain), "824,53 349x656");
    EXPECT_EQ(w.Label2->x(), 633) << "日志 over the log";

    w.resize(1920, 1080);
    const QList<int> widths{w.sgData->width(), w.memoResult->width(), w.pgMain->width()};
    const QList<int> designed{619, 185, 349};
    for (qsizetype i = 0; i < widths.size(); ++i)
        EXPECT_NEAR(widths[i] / double(designed[i]), (1920 - 8 - 11 - 2 * 6) / double(1153), 0.01) << i;
    EXPECT_EQ(w.pgMain->mapTo(&w, QPoint(0, 0)).x() + w.pgMain->width(), 1920 - 11);
    EXPECT_EQ(w.sgData->height(), 656 + 1080 - 761);
    EXPECT_EQ(w.Label2->x(), w.memoResult->mapTo(&w, QPoint(0, 0)).x());
    EXPECT_EQ(w.memoResult->lineWrapMode(), QPlainTextEdit::WidgetWidth) << "long log lines wrap";
}

TEST_F(StartUp, PaneWidthsTheUserChoseAreRestoredAtTheNextStart) {
    form->show();
    // Drag the handle between the log and the chart pane 200 pixels to the right.
    QSplitterHandle* handle = form->splPanes->handle(2);
    const QPoint grip(handle->width() / 2, handle->height() / 2);
    const auto mouse = [handle](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, handle->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(handle, &event);
    };
    mouse(QEvent::MouseButtonPress, grip, Qt::LeftButton);
    mouse(QEvent::MouseMove, grip + QPoint(200, 0), Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, grip + QPoint(200, 0), Qt::NoButton);
    const QList<int> chosen = form->splPanes->sizes();
    ASSERT_EQ(chosen, (QList<int>{619, 385, 149}));

    form.reset();  // the window saves what it keeps as it closes
    form = std::make_unique<TfrmMain>();  // the next start
    form->show();
    EXPECT_EQ(form->splPanes->sizes(), chosen);
    EXPECT_EQ(form->Label2->x(), 633);
    EXPECT_EQ(placeInWindow(*form, *form->pgMain), "1024,53 149x656");
}

}  // namespace
}  // namespace matfit::test
