// The window as it comes up, its controls, and how they follow a resize.
#include <QKeyEvent>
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
        {w.sgData, {8, 53, 619, 656 + 50}},            // left, top, bottom
        {w.memoResult, {633, 53, 185, 656 + 50}},      // left, top, bottom
        {w.pgMain, {824, 53, 349 + 100, 656 + 50}},    // all four
        {w.lFileName, {9, 720 + 50, 448 + 100, 33}},   // left, right, bottom
        {w.btnLoadCSV, {475 + 100, 728 + 50, 90, 25}}, // right, bottom
        {w.btnAbout, {1108 + 100, 728 + 50, 61, 25}},  // right, bottom
        {w.btnLineFit, {95, 728 + 50, 105, 25}},       // left, bottom
    };
    const auto text = [](QRect r) { return QString::asprintf("%d,%d %dx%d", r.x(), r.y(), r.width(), r.height()).toStdString(); };
    for (const Case& c : cases)
        EXPECT_EQ(text(c.control->geometry()), text(c.expected)) << c.control->objectName().toStdString();
}

}  // namespace
}  // namespace matfit::test
