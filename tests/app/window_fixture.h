#pragma once
// A main window with its dialogs answered by the test: the open dialog returns the
// file the test chose (or is cancelled), message and error boxes are recorded. Tests
// that open menus mute the offscreen platform's warnings about them.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

#include "app/dialog_seams.h"
#include "app/fm_main.h"
#include "app/window_settings.h"
#include "engine/text/diagnostics.h"
#include "support/scratch_folder.h"

namespace matfit::test {

class WindowTest : public ::testing::Test {
protected:
    WindowTest();
    ~WindowTest() override;

    /// The full path of `name` in the scratch folder; the folder itself for an empty name.
    QString inScratch(const QString& name) const;
    /// Writes `utf8Text` as GBK bytes into the scratch folder and returns its full path.
    QString writeCsv(const QString& name, const QString& utf8Text) const;
    /// Clicks "加载.CSV数据" with `path` chosen in the open dialog (empty: cancelled).
    void loadFile(const QString& path);
    /// Types `startColumn` into the start column edit and clicks "拟合".
    void fitFrom(const QString& startColumn);
    /// From now on, clicks 取消 in a command's progress box as soon as it shows.
    void cancelWhenProgressShows();
    /// The log pane's lines; none when it is empty.
    QStringList logLines() const;
    /// Every grid cell of one row, counting the number column.
    QStringList gridRow(int row) const;

    ScratchFolder scratch;
    /// What the window keeps between runs goes to the scratch folder, never the user's.
    QString previousSettingsPath{setWindowSettingsPath(inScratch(QStringLiteral("settings.ini")))};
    std::unique_ptr<TfrmMain> form;
    QStringList errorBoxes;
    QStringList messageBoxes;
    QStringList notices;  ///< notes shown at a control (showNotice)
    QStringList dialogTitles;

private:
    ScopedDiagSink quietDiagnostics{DiagSink{[](DiagChannel, const std::string&) {}, {}}};
    QString chosenFile;
    QTimer progressCanceller;
    OpenFileChooser previousChooser;
    MessageShower previousMessage;
    MessageShower previousError;
    MessageShower previousNotice;
};

/// The offscreen platform cannot raise a popup menu or let it grab the keyboard, and
/// says so in warnings, which the window tests otherwise count as failures.
class PopupWarningsMuted {
public:
    PopupWarningsMuted() { previous = qInstallMessageHandler(filter); }
    ~PopupWarningsMuted() { qInstallMessageHandler(previous); }

private:
    static void filter(QtMsgType type, const QMessageLogContext& context, const QString& message) {
        if (message.startsWith(QStringLiteral("This plugin does not support"))) return;
        if (previous) previous(type, context, message);
    }
    static inline QtMessageHandler previous = nullptr;
};

/// A small data set: three features (zeros and a negative value among them), GBK names.
inline const QString kGlassCsv = QStringLiteral(
    "SiO2, Al2O3 ,B2O3,密度\n"
    "70,0,12.5,2.31\n"
    "65.25,2,0,2.4\n"
    "60,3.5,-1,-0.125\n"
    "72,1,10,2.35\n"
    "68,2.5,8,2.38\n"
    "66,1.5,9,2.36\n");

}  // namespace matfit::test
