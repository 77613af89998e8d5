#include "app/busy_guard.h"

#include <QApplication>
#include <QEvent>
#include <QHash>
#include <QWidget>

namespace matfit {
namespace {

/// The events by which a user starts a command or changes what one reads: clicks,
/// keys and shortcuts, the wheel (it steps controls), context menus (the grid header's
/// changes the fitted columns), touches, and drags and drops (a dropped file loads).
bool isCommandInput(QEvent::Type type) {
    switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Shortcut:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            return true;
        default:
            return false;
    }
}

/// The window a popup was opened from, through the menus it may have been opened from.
const QWidget* openerWindow(const QWidget* popup) {
    const QWidget* window = popup;
    while (window->windowType() == Qt::Popup && window->parentWidget()) window = window->parentWidget()->window();
    return window;
}

/// The busy windows, and the one application-wide filter that drops their input while
/// there are any.
class BusyWindows : public QObject {
public:
    void add(QWidget* window) {
        if (counts_.isEmpty()) QCoreApplication::instance()->installEventFilter(this);
        if (counts_[window]++ > 0) return;
        // A menu of the window open now would apply its choice while the command runs.
        while (QWidget* popup = QApplication::activePopupWidget()) {
            if (openerWindow(popup) != window || !popup->close()) break;
        }
    }
    void remove(QWidget* window) {
        const auto count = counts_.find(window);
        if (--*count == 0) counts_.erase(count);
        if (counts_.isEmpty()) QCoreApplication::instance()->removeEventFilter(this);
    }
    bool contains(const QWidget* window) const { return counts_.contains(window); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        return isCommandInput(event->type()) && watched->isWidgetType() &&
               contains(static_cast<QWidget*>(watched)->window());
    }

private:
    QHash<const QWidget*, int> counts_;
};

BusyWindows& busyWindows() {
    static BusyWindows windows;
    return windows;
}

}  // namespace

BusyGuard::BusyGuard(QWidget* widget) : window_(widget->window()) { busyWindows().add(window_); }

BusyGuard::~BusyGuard() { busyWindows().remove(window_); }

bool BusyGuard::isBusy(const QWidget* widget) { return widget && busyWindows().contains(widget->window()); }

}  // namespace matfit
