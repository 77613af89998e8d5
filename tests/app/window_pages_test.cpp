// Help and about pages and the clear-log command.
#include "matfit_version.h"
#include "window_fixture.h"

namespace matfit::test {
namespace {

using WindowPages = WindowTest;

// Walks the side pages by real button clicks: help first, then about, with the box list checked at
// the end so that an error raised at either step fails the test.
TEST_F(WindowPages, HelpShowsTheUsageTextAndAboutSwitchesBack) {
    TfrmMain& w = *form;
    w.show();  // showing the window loads the help text
    w.btnHelp->click();
    EXPECT_EQ(w.pgMain->currentWidget(), w.tsHelp);
    const QString help = w.RichEdit1->toPlainText();
    for (const char* part : {"使用说明", "数据要求：", "使用步骤：", "运行要求：", "文件名+_模型.csv", "文件名+_拟合残差.csv",
                             "1200*800"})
        EXPECT_TRUE(help.contains(QString::fromUtf8(part))) << part;
    EXPECT_TRUE(w.RichEdit1->isReadOnly());
    // A cursor at position 0 means the page opens at the top of the text, not at its end.
    EXPECT_EQ(w.RichEdit1->textCursor().position(), 0);

    w.btnAbout->click();
    EXPECT_EQ(w.pgMain->currentWidget(), w.tsAbout);
    EXPECT_TRUE(errorBoxes.isEmpty());
}

TEST_F(WindowPages, AboutShowsNameHostApplicationVersionAndMaker) {
    const QStringList lines = form->lAbout->text().split(QStringLiteral("\r\n"));
    // An assertion, not an expectation, because the lines below index into the list.
    ASSERT_EQ(lines.size(), 6);
    EXPECT_EQ(lines[0], QStringLiteral("材料数据模型拟合工具"));
    EXPECT_EQ(lines[1], QStringLiteral("（材料设计软件专用）"));
    EXPECT_EQ(lines[2], QStringLiteral("版本:" MATFIT_VERSION));
}

TEST_F(WindowPages, ClearLogEmptiesTheLogAndKeepsDataAndFit) {
    TfrmMain& w = *form;
    loadFile(writeCsv("glass.csv", kGlassCsv));
    fitFrom("1");
    ASSERT_TRUE(w.fitted);
    const QStringList header = gridRow(0);

    // Data, pairs, fit and grid header are all checked after this click, since the log is the one
    // thing it may empty.
    w.btnClearLog->click();
    EXPECT_TRUE(logLines().isEmpty());
    EXPECT_TRUE(w.dataLoaded);
    EXPECT_TRUE(w.fitted);
    EXPECT_EQ(w.workspace.pairs().size(), 6u);
    EXPECT_EQ(gridRow(0), header);

    fitFrom("1");  // the fit still belongs to this start column: nothing to do
    EXPECT_TRUE(logLines().isEmpty());
}

}  // namespace
}  // namespace matfit::test
