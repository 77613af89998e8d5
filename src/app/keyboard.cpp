#include "app/keyboard.h"

#include <QKeyEvent>
#include <QKeySequence>
#include <QList>

#include <utility>

#include "app/fm_main.h"

namespace matfit {
namespace {

/// Pages change only through the commands: the page control's own keyboard
/// shortcuts (Ctrl+Tab, Ctrl+PgUp/PgDn) are swallowed.
class PageKeyBlocker : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            const bool pageKey = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab ||
                                 key->key() == Qt::Key_PageUp || key->key() == Qt::Key_PageDown;
            if (pageKey && key->modifiers().testFlag(Qt::ControlModifier)) return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

/// Return or Enter on a button clicks it. Buttons outside a dialog ignore both keys by
/// default; making them auto-default instead would also change how they are drawn.
class ReturnClicksButton : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                static_cast<QAbstractButton*>(watched)->click();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

/// Up and Down in the start column's edit step it as the arrows beside it do.
class ArrowKeysStep : public QObject {
public:
    ArrowKeysStep(UpDown* upDown, QObject* parent) : QObject(parent), upDown_(upDown) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Up || key == Qt::Key_Down) {
                upDown_->step(key == Qt::Key_Up ? 1 : -1);
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    UpDown* upDown_;
};

/// A line edit claims some keys for itself before shortcuts see them (Ctrl+E moves to
/// the end of the line); the window's command shortcuts win over that.
class CommandShortcutsFirst : public QObject {
public:
    CommandShortcutsFirst(QList<QKeySequence> shortcuts, QObject* parent)
        : QObject(parent), shortcuts_(std::move(shortcuts)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ShortcutOverride &&
            shortcuts_.contains(QKeySequence(static_cast<QKeyEvent*>(event)->keyCombination()))) {
            event->ignore();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QList<QKeySequence> shortcuts_;
};

}  // namespace

void setUpKeyboard(TfrmMain& window) {
    window.pgMain->installEventFilter(new PageKeyBlocker(window.pgMain));
    // The grid and the text panes hand Tab on to the next control.
    window.sgData->setTabKeyNavigation(false);
    window.memoResult->setTabChangesFocus(true);
    window.RichEdit1->setTabChangesFocus(true);

    const struct {
        QPushButton* button;
        QKeySequence shortcut;
    } shortcuts[] = {
        {window.btnLoadCSV, QKeySequence(Qt::CTRL | Qt::Key_O)},
        {window.btnRidgeClass, QKeySequence(Qt::Key_F5)},
        {window.btnExportMD, QKeySequence(Qt::CTRL | Qt::Key_E)},
        {window.btnHelp, QKeySequence(Qt::Key_F1)},
    };
    QList<QKeySequence> commandKeys;
    for (const auto& [button, shortcut] : shortcuts) {
        button->setShortcut(shortcut);
        button->setToolTip(button->text() + QStringLiteral("（") + shortcut.toString(QKeySequence::NativeText) +
                           QStringLiteral("）"));
        commandKeys << shortcut;
    }
    auto* shortcutsFirst = new CommandShortcutsFirst(commandKeys, &window);
    window.edtFeatureStartCol->installEventFilter(shortcutsFirst);
    window.edtTargetProperty->installEventFilter(shortcutsFirst);

    auto* returnClicks = new ReturnClicksButton(&window);
    for (QPushButton* button : {window.btnLoadCSV, window.btnRidgeClass, window.btnDrawScatter, window.btnDrawPareto,
                                window.btnExportMD, window.btnClearLog, window.btnHelp, window.btnAbout}) {
        button->installEventFilter(returnClicks);
    }
    window.edtFeatureStartCol->installEventFilter(new ArrowKeysStep(window.udFeatureStartCol, &window));
}

}  // namespace matfit
