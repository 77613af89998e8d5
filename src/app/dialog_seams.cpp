#include "app/dialog_seams.h"

#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QMessageBox>
#include <QStringList>
#include <QToolTip>
#include <QWidget>

#include <exception>
#include <mutex>
#include <new>
#include <utility>

#include "engine/commands/out_of_memory.h"

namespace matfit {
namespace {

/// The modification dates' column of QFileSystemModel.
constexpr int kFileDateColumn = 3;

/// A file dialog's list with its modification dates in Chinese, as the dialog's other
/// texts: Qt writes them in the system locale, in English month names under most.
class ChineseFileDates : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex& index, int role) const override {
        if (role == Qt::DisplayRole && index.column() == kFileDateColumn) {
            if (const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel()))
                return QLocale(QLocale::Chinese, QLocale::China)
                    .toString(files->lastModified(mapToSource(index)), QLocale::ShortFormat);
        }
        return QIdentityProxyModel::data(index, role);
    }
};

QString chooseWithQtDialog(QWidget* parent, const OpenDialog& dialog) {
    QFileDialog box(parent, dialog.title);
    useChineseFileDates(box);
    box.setAcceptMode(QFileDialog::AcceptOpen);
    box.setFileMode(QFileDialog::ExistingFile);
    box.setNameFilter(qtFileFilter(dialog.filter));
    box.setDefaultSuffix(dialog.defaultExt);
    if (!dialog.fileName.isEmpty()) box.selectFile(dialog.fileName);
    if (box.exec() != QDialog::Accepted || box.selectedFiles().isEmpty()) return {};
    return box.selectedFiles().constFirst();
}

void informWithQtBox(QWidget* parent, const QString& text) {
    makeQtBox(parent, BoxKind::Message, text)->exec();
}

void warnWithQtBox(QWidget* parent, const QString& text) {
    makeQtBox(parent, BoxKind::Error, text)->exec();
}

/// How long a notice stays unless the pointer leaves its control first.
constexpr int kNoticeMs = 5000;

void noteWithToolTip(QWidget* control, const QString& text) {
    QToolTip::showText(control->mapToGlobal(QPoint(0, control->height())), text, control, control->rect(), kNoticeMs);
}

OpenFileChooser& installedChooser() {
    static OpenFileChooser chooser;
    return chooser;
}
MessageShower& installedMessageShower() {
    static MessageShower shower;
    return shower;
}
MessageShower& installedErrorShower() {
    static MessageShower shower;
    return shower;
}
MessageShower& installedNoticeShower() {
    static MessageShower shower;
    return shower;
}
WorkStepHook& installedWorkStepHook() {
    static WorkStepHook hook;
    return hook;
}

}  // namespace

bool OpenDialog::execute(QWidget* parent) {
    const OpenFileChooser& chooser = installedChooser();
    // The chooser gets the whole struct, so it still sees the previous fileName; that is
    // overwritten only after a non-empty answer.
    const QString chosen = chooser ? chooser(parent, *this) : chooseWithQtDialog(parent, *this);
    if (chosen.isEmpty()) return false;
    fileName = QDir::toNativeSeparators(chosen);
    return true;
}

OpenFileChooser setOpenFileChooser(OpenFileChooser chooser) {
    return std::exchange(installedChooser(), std::move(chooser));
}

MessageShower setMessageShower(MessageShower shower) {
    return std::exchange(installedMessageShower(), std::move(shower));
}

MessageShower setErrorShower(MessageShower shower) {
    return std::exchange(installedErrorShower(), std::move(shower));
}

MessageShower setNoticeShower(MessageShower shower) {
    return std::exchange(installedNoticeShower(), std::move(shower));
}

// The hook is set on the window's thread and run on workers, some of which a cancelled
// command no longer waits for: each run takes a copy under the lock.
std::mutex workStepHookMutex;

WorkStepHook setWorkStepHook(WorkStepHook hook) {
    const std::lock_guard lock(workStepHookMutex);
    return std::exchange(installedWorkStepHook(), std::move(hook));
}

void runWorkStepHook() {
    WorkStepHook hook;
    {
        const std::lock_guard lock(workStepHookMutex);
        hook = installedWorkStepHook();
    }
    // Called after the lock is released: a hook that blocks its worker does not hold up
    // setWorkStepHook, and it may itself install another hook.
    if (hook) hook();
}

void showMessage(QWidget* parent, const QString& text) {
    const MessageShower& shower = installedMessageShower();
    shower ? shower(parent, text) : informWithQtBox(parent, text);
}

void showError(QWidget* parent, const QString& text) {
    const MessageShower& shower = installedErrorShower();
    shower ? shower(parent, text) : warnWithQtBox(parent, text);
}

void showNotice(QWidget* control, const QString& text) {
    const MessageShower& shower = installedNoticeShower();
    shower ? shower(control, text) : noteWithToolTip(control, text);
}

void runCommand(QWidget* parent, const std::function<void()>& command) {
    try {
        // std::bad_alloc derives from std::exception, so its handler has to come first to be
        // reached.
        command();
    } catch (const std::bad_alloc&) {
        // Commands report running out of memory themselves; this is the last resort.
        showError(parent, QString::fromUtf8(outOfMemoryLine("执行命令", 0, "命令未完成")));
    } catch (const std::exception& error) {
        showError(parent, QString::fromUtf8(error.what()));
    } catch (...) {
        showError(parent, QString());
    }
}

// The caller owns the box although it has a parent: deleting it first detaches it from the parent,
// so it is not deleted twice.
std::unique_ptr<QMessageBox> makeQtBox(QWidget* parent, BoxKind kind, const QString& text) {
    // The boxes carry the window's own caption rather than the executable's name.
    const bool error = kind == BoxKind::Error;
    auto box = std::make_unique<QMessageBox>(
        error ? QMessageBox::Critical : QMessageBox::Information,
        error ? QStringLiteral("材料数据模型拟合工具 - 错误") : QStringLiteral("材料数据模型拟合工具"), text,
        QMessageBox::Ok, parent);
    // The texts carry paths and column names, which are never markup.
    box->setTextFormat(Qt::PlainText);
    return box;
}

void useChineseFileDates(QFileDialog& dialog) { dialog.setProxyModel(new ChineseFileDates(&dialog)); }

QString qtFileFilter(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString& description = parts[i];
        const QString patterns = QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' '));
        // A description that already ends in its patterns, written with ';' or with Qt's
        // spaces, gets them once, in Qt's form.
        const qsizetype open = description.endsWith(QLatin1Char(')')) ? description.lastIndexOf(QLatin1Char('(')) : -1;
        const bool endsInPatterns =
            open >= 0 && description.mid(open + 1, description.size() - open - 2).replace(QLatin1Char(';'), QLatin1Char(' ')) ==
                             patterns;
        const QString named = endsInPatterns ? description.left(open).trimmed() : description;
        filters << named + QStringLiteral(" (") + patterns + QLatin1Char(')');
    }
    return filters.join(QStringLiteral(";;"));
}

}  // namespace matfit
