// The window as it is used beyond its buttons: the keyboard, files from outside the
// open dialog (command line, drag and drop), the grid and log following new content,
// and the smallest size.
#include <QApplication>
#include <QDir>
#include <QHelpEvent>
#include <QMessageBox>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>
#include <QTextDocument>
#include <QToolTip>
#include <QScrollArea>
#include <QTableWidget>
#include <QUrl>

#include <qcustomplot.h>

#include "app/dialog_seams.h"
#include "app/model_page.h"
#include "app/path_label.h"
#include "window_fixture.h"

namespace matfit::test {
namespace {

using WindowUse = WindowTest;

// The load command is held open at its chooser while two clicks are posted into the queue. Each
// would leave a trace if it were delivered later: an emptied log, or a fitted model.
TEST_F(WindowUse, ClicksMadeWhileACommandRunsAreDroppedNotReplayed) {
    TfrmMain& w = *form;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    const QString glass = writeCsv("glass.csv", kGlassCsv);
    // Clicks on 清空日志 and 拟合, made while the load runs: the window system holds them
    // until the command is done.
    const auto click = [](QPushButton* button) {
        // A click needs both a press and a release on the button. The events are posted, not sent,
        // so they wait in the queue while the command runs, and they must be heap objects because
        // postEvent takes ownership and deletes them.
        const QPoint centre = button->rect().center();
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QCoreApplication::postEvent(button, new QMouseEvent(type, centre, button->mapToGlobal(centre), Qt::LeftButton,
                                                                Qt::LeftButton, Qt::NoModifier));
        }
    };
    const auto userInputWhileBusy = [&] {
        click(w.btnClearLog);
        click(w.btnRidgeClass);
    };
    // The chooser runs inside the load command, so calling the lambda there places the clicks in
    // the middle of it. The setter hands back the fixture's chooser, which is restored right after
    // the load.
    const OpenFileChooser fixtureChooser = setOpenFileChooser([&](QWidget*, const OpenDialog&) {
        userInputWhileBusy();
        return glass;
    });
    w.btnLoadCSV->click();
    setOpenFileChooser(fixtureChooser);
    // This delivers whatever is still queued. Without it the expectations below would hold simply
    // because no posted event had had a chance to arrive.
    QCoreApplication::processEvents();
    EXPECT_TRUE(w.dataLoaded);
    EXPECT_FALSE(logLines().isEmpty()) << "the click on 清空日志 was replayed";
    EXPECT_FALSE(w.fitted) << "the click on 拟合 was replayed";

    // The same click outside a command does reach its button.
    click(w.btnRidgeClass);
    // This is the control: the same synthetic events do press the button when no command is
    // running, so the expectations above did not pass merely because such clicks never work.
    QCoreApplication::processEvents();
    EXPECT_TRUE(w.fitted);
}

TEST_F(WindowUse, TabLeavesTheGridReturnClicksAButtonAndArrowsStepTheStartColumn) {
    TfrmMain& w = *form;
    w.show();
    // QApplication::focusWidget() is null while no window of the application is active, so the
    // focus checks below depend on waiting for activation first.
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    loadFile(writeCsv("glass.csv", kGlassCsv));

    w.sgData->setFocus();
    // Starting from the first cell makes the column check meaningful: a Tab that walked cells
    // would move the current index to column 1.
    w.sgData->setCurrentIndex(w.sgData->model()->index(0, 0));
    QTest::keyClick(w.sgData, Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), w.sgData) << "Tab walks controls, not cells";
    EXPECT_EQ(w.sgData->currentIndex().column(), 0);

    // Up takes the start column to 2 and Down brings it back to 1, so the fit triggered further
    // down runs from the first column.
    QTest::keyClick(w.edtFeatureStartCol, Qt::Key_Up);
    EXPECT_EQ(w.edtFeatureStartCol->text(), QStringLiteral("2"));
    QTest::keyClick(w.edtFeatureStartCol, Qt::Key_Down);
    EXPECT_EQ(w.edtFeatureStartCol->text(), QStringLiteral("1"));

    // Qt reports the main Return key and the keypad's Enter as two different key codes, so one
    // button is tried with each.
    QTest::keyClick(w.btnRidgeClass, Qt::Key_Return);
    EXPECT_TRUE(w.fitted);
    QTest::keyClick(w.btnClearLog, Qt::Key_Enter);
    EXPECT_TRUE(logLines().isEmpty());
}

// No data is loaded here on purpose: the fit and export commands then refuse with a log line each,
// which is enough to prove that the shortcut reached them.
TEST_F(WindowUse, ShortcutsRunTheMainCommandsAndTooltipsShowThem) {
    TfrmMain& w = *form;
    w.show();
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    const struct {
        QPushButton* button;
        const char* keys;
    } cases[] = {{w.btnLoadCSV, "Ctrl+O"}, {w.btnRidgeClass, "F5"}, {w.btnExportMD, "Ctrl+E"}, {w.btnHelp, "F1"}};
    for (const auto& c : cases) {
        EXPECT_EQ(c.button->shortcut(), QKeySequence(QString::fromLatin1(c.keys)));
        EXPECT_TRUE(c.button->toolTip().contains(QString::fromLatin1(c.keys))) << c.button->toolTip().toStdString();
    }
    // A shortcut presses its button visibly, so the click follows a moment later.
    w.edtFeatureStartCol->setFocus();
    // Keys are sent to the edit that has the focus, to show that the shortcuts work while the user
    // is typing. qWaitFor keeps processing events until the delayed click has taken effect.
    QTest::keyClick(w.edtFeatureStartCol, Qt::Key_F1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.pgMain->currentWidget() == w.tsHelp; }));
    QTest::keyClick(w.edtFeatureStartCol, Qt::Key_F5);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !logLines().isEmpty(); }));
    // The whole log is compared, so F5 must have run the fit command exactly once and F1 must have
    // logged nothing.
    EXPECT_EQ(logLines(), QStringList{"请加载待拟合的.csv格式文件，最后一列为待拟合的目标量!"});
    // Ctrl+E also means "end of line" to an edit: the command wins.
    QTest::keyClick(w.edtFeatureStartCol, Qt::Key_E, Qt::ControlModifier);
    // One line is there from F5, so a second one marks the arrival of the export command.
    EXPECT_TRUE(QTest::qWaitFor([&] { return logLines().size() == 2; }));
    EXPECT_EQ(logLines().constLast(), QStringLiteral("请先拟合!"));
}

TEST_F(WindowUse, AFileFromOutsideTheDialogLoadsLikeAChosenOne) {
    TfrmMain& w = *form;
    const QString path = writeCsv("glass.csv", kGlassCsv);
    // openDataFile gets the path directly and no chooser is asked, yet the state afterwards must
    // match that of a file picked in the dialog.
    w.openDataFile(path);
    EXPECT_TRUE(w.dataLoaded);
    EXPECT_EQ(w.loadedFileName, path);
    EXPECT_EQ(w.odMain.fileName, path) << "the open dialog starts from it";
    EXPECT_EQ(w.lFileName->toolTip(), path);

    const QString other = writeCsv("other.csv", QStringLiteral("a,p\n1,2\n2,3\n3,5\n"));
    QMimeData data;
    // A dropped file arrives as a local file URL, and the window has to turn it back into a plain
    // path.
    data.setUrls({QUrl::fromLocalFile(other)});
    // sendEvent delivers at once and does not take ownership, so the events can live on the stack.
    // They only point to the mime data, which therefore has to outlive them.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &drop);
    EXPECT_EQ(w.loadedFileName, other);
    // The last column is the target, so the columns a and p leave one feature, and the lines after
    // the header make three rows.
    EXPECT_EQ(logLines().constLast(), QStringLiteral("数据已成功加载到网格！共3行数据，1个特征"));

    QMimeData text;
    text.setText(QStringLiteral("not a file"));
    QDragEnterEvent refused(QPoint(10, 10), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &refused);
    EXPECT_FALSE(refused.isAccepted());
}

TEST_F(WindowUse, PathsAndNamesThatLookLikeMarkupShowAsTheyAre) {
    TfrmMain& w = *form;
    w.show();
    const QString folder = QStringLiteral("<font color=red size=7>big");  // no "</font>": a "/" would start a folder
    // The folder is made first because the CSV path written next lies inside it.
    ASSERT_TRUE(QDir(inScratch(QString())).mkdir(folder));
    const QString path = writeCsv(folder + QStringLiteral("/glass.csv"), kGlassCsv);
    loadFile(path);
    ASSERT_TRUE(w.dataLoaded);
    EXPECT_EQ(w.lFileName->text(), path);
    EXPECT_EQ(w.lFileName->textFormat(), Qt::PlainText);

    // Qt takes a tooltip that starts like markup for rich text: what it shows must
    // still read as the path, tags and all.
    // The offscreen platform cannot raise the tooltip's window and warns so; any other
    // message still fails the test.
    static QtMessageHandler others = nullptr;
    // qInstallMessageHandler takes a plain function pointer, so the lambda cannot capture
    // anything. The earlier handler sits in a static variable instead, where the lambda can reach
    // it to forward other messages.
    others = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& message) {
        if (!message.contains(QStringLiteral("does not support raise()"))) others(type, context, message);
    });
    QHelpEvent hover(QEvent::ToolTip, QPoint(5, 5), w.lFileName->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(w.lFileName, &hover);
    // The filter comes off before the next assertion, since a failing ASSERT leaves the test at
    // once and would keep it installed.
    qInstallMessageHandler(others);
    ASSERT_TRUE(QToolTip::isVisible());
    QTextDocument shown;
    // Reading the tooltip through a text document gives what a user would see. An unescaped font
    // tag would be swallowed as markup and be missing from the plain text.
    shown.setHtml(QToolTip::text());
    EXPECT_EQ(shown.toPlainText(), path);
    QToolTip::hideText();

    // The other places that show paths and column names.
    fitFrom(QStringLiteral("1"));
    ASSERT_TRUE(w.fitted);
    EXPECT_EQ(w.tsModel->figures->textFormat(), Qt::PlainText);
    // The box is only built and never run, so nothing waits for a user to close it.
    EXPECT_EQ(makeQtBox(nullptr, BoxKind::Error, QStringLiteral("图片保存失败:") + path)->textFormat(), Qt::PlainText);
}

TEST_F(WindowUse, ANewLoadShowsTheGridFromItsTopAndTheLogFollowsNewLines) {
    TfrmMain& w = *form;
    w.show();
    loadFile(QStringLiteral(MATFIT_EXAMPLE_CSV));
    w.sgData->scrollToBottom();
    // This guards the check below: if the example data did not fill more than one screen, the
    // scroll bar would stay at 0 whatever the second load did.
    ASSERT_GT(w.sgData->verticalScrollBar()->value(), 0);
    loadFile(writeCsv("glass.csv", kGlassCsv));
    EXPECT_EQ(w.sgData->verticalScrollBar()->value(), 0);

    // Enough lines to overflow the log's view. With a short log the maximum would be 0, and the
    // final comparison would hold without any scrolling.
    for (int i = 0; i < 200; ++i) w.appendLog(QString::number(i));
    QScrollBar* log = w.memoResult->verticalScrollBar();
    log->setValue(0);  // the user scrolls up to read
    w.appendLog(QStringLiteral("new"));
    EXPECT_EQ(log->value(), log->maximum());
}

TEST_F(WindowUse, AtItsSmallestSizeEveryControlStaysUsable) {
    TfrmMain& w = *form;
    EXPECT_EQ(w.minimumSize(), TfrmMain::kMinimumSize);
    w.show();
    // Qt does not let resize() go below the minimum size, so asking for far too little yields
    // exactly the smallest window.
    w.resize(100, 100);
    ASSERT_EQ(w.size(), TfrmMain::kMinimumSize);
    EXPECT_GE(w.pgMain->width(), 250);
    EXPECT_GE(w.sgData->height(), 300);
    EXPECT_LT(w.lFileName->geometry().right(), w.btnLoadCSV->geometry().left());
    // geometry() is given in the parent's coordinates, so comparing it with the window's rect
    // relies on these buttons sitting directly in the window.
    for (QPushButton* button : {w.btnLoadCSV, w.btnAbout}) EXPECT_TRUE(w.rect().contains(button->geometry()));

    // A path too long for its label keeps the file name in view.
    const QString path = QStringLiteral("/home/engineer/") + QString(200, QLatin1Char('x')) + QStringLiteral("/配方 数据.csv");
    w.lFileName->setText(path);
    // shownPath yields the shortened text, while text() must keep the full path. The long run of x
    // has to be cut from the middle, leaving the start of the path and the whole file name.
    const QString shown = shownPath(*w.lFileName);
    EXPECT_TRUE(shown.endsWith(QStringLiteral("配方 数据.csv"))) << shown.toStdString();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("/home/"))) << shown.toStdString();
    EXPECT_LE(w.lFileName->fontMetrics().horizontalAdvance(shown), w.lFileName->contentsRect().width());
    EXPECT_EQ(w.lFileName->text(), path);
}

TEST_F(WindowUse, AtItsSmallestSizeTheModelPageKeepsItsCurveAndTableReadable) {
    TfrmMain& w = *form;
    w.show();
    loadFile(QStringLiteral(MATFIT_EXAMPLE_CSV));
    fitFrom("1");
    ASSERT_TRUE(w.fitted);
    // The model page is brought to the front before the resize, so that the layout pass below
    // gives it its real size.
    w.btnModel->click();
    w.resize(TfrmMain::kMinimumSize);
    QCoreApplication::processEvents();  // the page's layout
    ModelPage& page = *w.tsModel;
    // Label positions in pixels follow from the last drawing, so the chart is redrawn at its new
    // size before they are read.
    page.cvChart->replot();

    EXPECT_GE(page.cvChart->height(), 200);
    const int rowHeight = page.coefTable->verticalHeader()->defaultSectionSize();
    EXPECT_GE(page.coefTable->viewport()->height(), 5 * rowHeight) << "at least five coefficients in view";
    // The λ labels, stacked in pixels, never overlap.
    QList<QRectF> labels;
    for (int i = 0; i < page.cvChart->itemCount(); ++i) {
        // The chart may hold items of other kinds; the cast yields null for those and they are
        // skipped.
        if (auto* label = qobject_cast<QCPItemText*>(page.cvChart->item(i)))
            labels << QRectF(label->topLeft->pixelPosition(), label->bottomRight->pixelPosition());
    }
    // Fatal on a mismatch, because the next line indexes both labels.
    ASSERT_EQ(labels.size(), 2);
    EXPECT_FALSE(labels[0].intersects(labels[1]));
    // The page scrolls to what does not fit, the last commands included.
    auto* scroll = page.findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    scroll->ensureWidgetVisible(page.btnPredictWithFile);
    // The visible region covers the button's full size only if no edge is clipped by the scroll
    // area.
    EXPECT_TRUE(page.btnPredictWithFile->visibleRegion().boundingRect().size() == page.btnPredictWithFile->size());
}

TEST_F(WindowUse, TabMovesOnFromTheLogAndTheHelpText) {
    TfrmMain& w = *form;
    w.show();
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    // A widget on a hidden page cannot take the focus, so the help page is opened before its text
    // is tried.
    w.btnHelp->click();
    for (QWidget* pane : std::initializer_list<QWidget*>{w.memoResult, w.RichEdit1}) {
        pane->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), pane);
        QTest::keyClick(pane, Qt::Key_Tab);
        EXPECT_NE(QApplication::focusWidget(), pane) << pane->objectName().toStdString();
        // Nothing has been logged in this test, so any character in the log could only come from
        // the Tab key.
        EXPECT_TRUE(w.memoResult->toPlainText().isEmpty()) << "no tab typed into the log";
    }
    // On from the log, Tab comes round to the buttons.
    w.memoResult->setFocus();
    bool reachedButtons = false;
    // The limit turns a focus chain that never reaches the button into a failed expectation, not
    // an endless loop. Each Tab goes to whichever widget holds the focus at that moment.
    for (int i = 0; i < 40 && !reachedButtons; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        reachedButtons = QApplication::focusWidget() == w.btnLoadCSV;
    }
    EXPECT_TRUE(reachedButtons);
}

}  // namespace
}  // namespace matfit::test
