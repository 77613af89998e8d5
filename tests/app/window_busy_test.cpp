// Input that arrives while a command runs on its worker: a dropped data file, clicks,
// shortcuts, keys, the grid header's menu. The window drops all of it, and afterwards
// its grid, data and model still belong to one data set and, when it says so, to one
// fit of it.
#include <QApplication>
#include <QHeaderView>
#include <QMimeData>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QUrl>

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

#include "app/dialog_seams.h"
#include "app/model_page.h"
#include "engine/commands/load_command.h"
#include "window_fixture.h"

namespace matfit::test {
namespace {

/// Holds the next command's work on its worker at its first progress step until
/// released, so that the test acts while the command is surely still running.
class HeldWork {
public:
    HeldWork() {
        previous_ = setWorkStepHook([state = state_] {
            std::unique_lock lock(state->mutex);
            if (state->held) return;
            state->held = true;
            state->changed.wait(lock, [&] { return state->released; });
        });
    }
    ~HeldWork() {
        release();
        setWorkStepHook(std::move(previous_));
    }
    HeldWork(const HeldWork&) = delete;
    HeldWork& operator=(const HeldWork&) = delete;

    bool held() const {
        const std::lock_guard lock(state_->mutex);
        return state_->held;
    }
    void release() {
        const std::lock_guard lock(state_->mutex);
        state_->released = true;
        state_->changed.notify_all();
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        bool held = false;
        bool released = false;
    };
    // Shared with the worker, which may outlive this object when the command has let it go.
    std::shared_ptr<State> state_ = std::make_shared<State>();
    WorkStepHook previous_;
};

class WindowBusy : public WindowTest {
protected:
    WindowBusy() {
        form->show();
        QApplication::setActiveWindow(form.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }

    /// Runs `command`; once its work is held on the worker (and, with `inBox`, its
    /// progress box shows), runs `whileRunning` and lets the work go on.
    void whileWorkIsHeld(const std::function<void()>& command, bool inBox, const std::function<void()>& whileRunning) {
        HeldWork work;
        QTimer poll;
        bool acted = false;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (acted || !work.held() || (inBox && !progressBox())) return;
            acted = true;
            whileRunning();
            work.release();
        });
        poll.start(1);
        command();
        EXPECT_TRUE(acted) << "the command ended before its work was held";
    }

    /// The command's progress box while it shows.
    QProgressDialog* progressBox() const {
        auto* box = form->findChild<QProgressDialog*>();
        return box && box->isVisible() ? box : nullptr;
    }

    /// Everything by which a user starts a command or changes what one reads.
    void sendUserInput() {
        TfrmMain& w = *form;
        for (QPushButton* button : {w.btnClearLog, w.btnRidgeClass, w.btnLoadCSV}) QTest::mouseClick(button, Qt::LeftButton);
        w.btnClearLog->click();  // as a shortcut's delayed click does
        QTest::keyClick(w.edtFeatureStartCol, Qt::Key_F5);
        QTest::keyClick(w.edtFeatureStartCol, Qt::Key_O, Qt::ControlModifier);
        QTest::keyClick(w.edtFeatureStartCol, Qt::Key_Up);

        // Were the header's menu to open, it would wait for a choice: close it then.
        QTimer::singleShot(0, form.get(), [this] {
            if (QWidget* menu = QApplication::activePopupWidget()) {
                menuOpened = true;
                menu->close();
            }
        });
        rightClickGridHeader();

        // Last, so that nothing above hides a load of the dropped file.
        QMimeData file;
        file.setUrls({QUrl::fromLocalFile(otherFile)});
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &file, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&w, &enter);
        dropAccepted = dropAccepted || enter.isAccepted();
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &file, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&w, &drop);
    }

    /// A right click on the title of the grid's first column, which opens its menu.
    void rightClickGridHeader() {
        QWidget* titles = form->sgData->horizontalHeader()->viewport();
        const QPoint at(5, 5);
        QContextMenuEvent rightClick(QContextMenuEvent::Mouse, at, titles->mapToGlobal(at));
        QApplication::sendEvent(titles, &rightClick);
    }

    std::ptrdiff_t fitsLogged() const {
        const QStringList lines = logLines();
        return std::count_if(lines.begin(), lines.end(),
                             [](const QString& line) { return line.startsWith(QStringLiteral("特征数")); });
    }

    /// The grid, the rows and the model show the glass data set, fitted or not.
    void expectGlassShown(bool fitted) const {
        const TfrmMain& w = *form;
        EXPECT_EQ(w.loadedFileName.toStdString(), glassFile.toStdString());
        EXPECT_EQ(w.sgData->colCount(), 5);
        EXPECT_EQ(w.sgData->rowCount(), 7);
        EXPECT_EQ(w.workspace.rows().size(), 6u);
        EXPECT_EQ(w.workspace.targets().size(), 6u);
        EXPECT_EQ(w.fitted, fitted);
        if (fitted) {
            EXPECT_EQ(w.workspace.fit->model.coef.size(), 4u) << "the intercept and one for each of the three columns";
        }
    }

    const QString glassFile = writeCsv("glass.csv", kGlassCsv);
    const QString otherFile = writeCsv("other.csv", QStringLiteral("a,p\n1,2\n2,3\n3,5\n"));
    bool dropAccepted = false;
    bool menuOpened = false;
};

TEST_F(WindowBusy, InputWhileALoadAFitOrABootstrapRunsIsDropped) {
    TfrmMain& w = *form;
    w.tsModel->spnReplicates->setValue(20);
    const struct {
        const char* command;
        std::function<void()> start;
        qsizetype openDialogs;  ///< shown by the command itself
        bool cancelInBox;       ///< the progress box shows at once and the user clicks its 取消
        bool fittedAfter;
        const char* lastLine;
    } steps[] = {
        {"load", [&] { loadFile(glassFile); }, 1, false, false, nullptr},
        {"fit", [&] { fitFrom(QStringLiteral("1")); }, 0, false, true, nullptr},
        {"bootstrap", [&] { w.tsModel->btnBootstrap->click(); }, 0, true, true, "已取消自助法"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.command);
        const QString marker = QStringLiteral("before the %1").arg(QString::fromLatin1(step.command));
        w.appendLog(marker);
        const qsizetype dialogsBefore = dialogTitles.size();
        const QString startColumn = w.edtFeatureStartCol->text();
        const std::vector<double> coefficientsBefore = w.workspace.fit ? w.workspace.fit->model.coef : std::vector<double>{};

        whileWorkIsHeld(step.start, step.cancelInBox, [&] {
            sendUserInput();
            if (step.cancelInBox) QTest::mouseClick(progressBox()->findChild<QPushButton*>(), Qt::LeftButton);
        });

        expectGlassShown(step.fittedAfter);
        EXPECT_EQ(fitsLogged(), step.fittedAfter ? 1 : 0) << "a fit ran again";
        if (step.lastLine) {
            EXPECT_EQ(logLines().constLast().toStdString(), step.lastLine);
            EXPECT_EQ(w.workspace.fit->model.coef, coefficientsBefore);
        }
        EXPECT_TRUE(logLines().contains(marker)) << "the log was cleared";
        EXPECT_FALSE(logLines().contains(QString::fromStdString(loadedLogLine(3, 1)))) << "the dropped file loaded";
        EXPECT_FALSE(dropAccepted);
        EXPECT_EQ(dialogTitles.size(), dialogsBefore + step.openDialogs) << "加载 opened its dialog";
        EXPECT_EQ(w.edtFeatureStartCol->text().toStdString(), startColumn.toStdString());
        EXPECT_FALSE(menuOpened);
        // A shortcut that got through shows its button pressed and clicks it a moment later.
        for (const QPushButton* button : {w.btnLoadCSV, w.btnRidgeClass}) EXPECT_FALSE(button->isDown());
    }
}

TEST_F(WindowBusy, AMenuOfTheWindowOpenWhenACommandStartsIsClosed) {
    const PopupWarningsMuted muted;
    loadFile(glassFile);
    // The fit starts, as by a shortcut's delayed click, while the grid header's menu is open.
    bool menuOpenDuringFit = true;
    QTimer::singleShot(0, form.get(), [&] {
        whileWorkIsHeld([&] { fitFrom(QStringLiteral("1")); }, false,
                        [&] { menuOpenDuringFit = QApplication::activePopupWidget() != nullptr; });
        if (QWidget* menu = QApplication::activePopupWidget()) menu->close();
    });
    rightClickGridHeader();  // returns once the menu has closed
    EXPECT_FALSE(menuOpenDuringFit);
    expectGlassShown(true);
}

}  // namespace
}  // namespace matfit::test
