#include "app/user_command.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

#include "app/dialog_seams.h"

namespace matfit {
namespace {

bool isUserInput(QEvent::Type type) {
    switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
            return true;
        default:
            return false;
    }
}

/// Eats user input for the widgets of one window while it is installed on the application.
class InputDropper : public QObject {
public:
    explicit InputDropper(QWidget* window) : window_(window) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const auto* widget = qobject_cast<QWidget*>(watched);
        return widget && widget->window() == window_ && isUserInput(event->type());
    }

private:
    QWidget* window_;
};

}  // namespace

void runUserCommand(QWidget* window, const std::function<void()>& command) {
    runCommand(window, command);
    InputDropper dropper(window);
    QCoreApplication::instance()->installEventFilter(&dropper);
    QCoreApplication::processEvents();
    QCoreApplication::instance()->removeEventFilter(&dropper);
}

}  // namespace matfit
