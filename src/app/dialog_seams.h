#pragma once
// The window's modal interactions behind replaceable functions: the open-file dialog,
// the message box and the error box. The real ones are Qt dialogs; offscreen tests
// install functions that choose a file or record a message instead. Tests can also
// hold a command's work at a step of its progress box, to act on the window meanwhile.
#include <QString>

#include <functional>
#include <memory>

class QFileDialog;
class QMessageBox;
class QWidget;

namespace matfit {

/// Settings of an open-file dialog and the last file chosen in it.
struct OpenDialog {
    QString filter;      ///< pairs "description|patterns" joined by '|'
    QString title;
    QString defaultExt;  ///< appended when a typed name has no extension
    QString fileName;    ///< full path of the last file chosen; empty before the first choice

    /// Shows the dialog through the installed chooser. True, with `fileName` updated,
    /// when a file was chosen; false and `fileName` unchanged when cancelled.
    bool execute(QWidget* parent);
};

/// Shows `dialog` and returns the chosen file's full path; empty when cancelled.
using OpenFileChooser = std::function<QString(QWidget* parent, const OpenDialog& dialog)>;
/// Shows a modal box with one text and an OK button; as a notice, a note at the widget
/// that asks for nothing.
using MessageShower = std::function<void(QWidget* parent, const QString& text)>;

/// Runs on a command's worker each time the work reports a step to its progress box,
/// before the work learns whether to go on.
using WorkStepHook = std::function<void()>;

/// Each setter installs a replacement and returns the one it replaces; an empty
/// function brings back the real dialog (or no hook).
OpenFileChooser setOpenFileChooser(OpenFileChooser chooser);
MessageShower setMessageShower(MessageShower shower);
MessageShower setErrorShower(MessageShower shower);
MessageShower setNoticeShower(MessageShower shower);
WorkStepHook setWorkStepHook(WorkStepHook hook);

/// Runs the installed work step hook, if any (on the worker).
void runWorkStepHook();

/// Modal box with `text` and an OK button (information).
void showMessage(QWidget* parent, const QString& text);
/// Error box for an exception that escaped a command; an empty text is allowed.
void showError(QWidget* parent, const QString& text);
/// A note beside `control` that needs no answer and is not a log line: a tooltip under
/// it for a few seconds, for a command that had nothing to do.
void showNotice(QWidget* control, const QString& text);

enum class BoxKind { Message, Error };
/// The Qt box that showMessage (information) or showError shows when no replacement
/// is installed, built but not yet shown: Chinese caption, icon, an OK button, the text
/// shown as plain text.
std::unique_ptr<QMessageBox> makeQtBox(QWidget* parent, BoxKind kind, const QString& text);

/// Runs a command handler. Qt cannot carry an exception through its event loop, so an
/// exception escaping `command` is shown with showError (its what() read as UTF-8)
/// and the program goes on with whatever state the command had reached.
void runCommand(QWidget* parent, const std::function<void()>& command);

/// Shows the modification dates in `dialog`'s file list in Chinese whatever the system
/// locale (Qt's own widget dialog; a native one shows its own).
void useChineseFileDates(QFileDialog& dialog);

/// The Qt file-dialog filter ("CSV文件 (*.csv);;所有文件 (*.*)") for a filter of
/// '|'-separated description/pattern pairs; a description that does not already
/// show its patterns in brackets gets them appended.
QString qtFileFilter(const QString& filter);

}  // namespace matfit
