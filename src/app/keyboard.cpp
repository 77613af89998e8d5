#include "app/keyboard.h"

#include <QKeyEvent>
#include <QKeySequence>
#include <QList>
#include <QTabBar>

#include <functional>
#include <utility>

#include "app/fm_main.h"

namespace matfit {
namespace {

/// Hands the key events of the watched objects to `handle`, which returns true for a
/// key it has dealt with (the object then never sees it).
class KeyFilter : public QObject {
public:
    using Handler = std::function<bool(QObject* watched, QKeyEvent* key)>;
    KeyFilter(QEvent::Type type, Handler handle, QObject* parent)
        : QObject(parent), type_(type), handle_(std::move(handle)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == type_ && handle_(watched, static_cast<QKeyEvent*>(event))) return true;
        return QObject::eventFilter(watched, event);
    }

private:
    QEvent::Type type_;
    Handler handle_;
};

}  // namespace

void setUpKeyboard(TfrmMain& window) {
    // Pages change only through the commands: the page control's own keyboard shortcuts
    // (Ctrl+Tab, Ctrl+PgUp/PgDn) are swallowed.
    window.pgMain->installEventFilter(new KeyFilter(
        QEvent::KeyPress,
        [](QObject*, QKeyEvent* key) {
            const bool pageKey = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab ||
                                 key->key() == Qt::Key_PageUp || key->key() == Qt::Key_PageDown;
            return pageKey && key->modifiers().testFlag(Qt::ControlModifier);
        },
        window.pgMain));
    // The page control hands its focus to its tab bar, which stays hidden: Tab from the
    // log, the control before it, would move there and get nowhere, over and over.
    window.pgMain->tabBar()->setFocusPolicy(Qt::NoFocus);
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
    // A line edit claims some keys before shortcuts see them (Ctrl+E moves to the end of
    // the line); the window's command shortcuts win over that.
    auto* shortcutsFirst = new KeyFilter(
        QEvent::ShortcutOverride,
        [commandKeys](QObject*, QKeyEvent* key) {
            if (!commandKeys.contains(QKeySequence(key->keyCombination()))) return false;
            key->ignore();
            return true;
        },
        &window);
    window.edtFeatureStartCol->installEventFilter(shortcutsFirst);
    window.edtTargetProperty->installEventFilter(shortcutsFirst);

    // Return or Enter on a button clicks it. Buttons outside a dialog ignore both keys by
    // default; making them auto-default instead would also change how they are drawn.
    auto* returnClicks = new KeyFilter(
        QEvent::KeyPress,
        [](QObject* watched, QKeyEvent* key) {
            if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
            static_cast<QAbstractButton*>(watched)->click();
            return true;
        },
        &window);
    for (QPushButton* button : {window.btnLoadCSV, window.btnRidgeClass, window.btnDrawScatter, window.btnDrawPareto,
                                window.btnExportMD, window.btnClearLog, window.btnHelp, window.btnAbout}) {
        button->installEventFilter(returnClicks);
    }

    // Up and Down in the start column's edit step it as the arrows beside it do.
    window.edtFeatureStartCol->installEventFilter(new KeyFilter(
        QEvent::KeyPress,
        [upDown = window.udFeatureStartCol](QObject*, QKeyEvent* key) {
            if (key->key() != Qt::Key_Up && key->key() != Qt::Key_Down) return false;
            upDown->step(key->key() == Qt::Key_Up ? 1 : -1);
            return true;
        },
        &window));
}

}  // namespace matfit
