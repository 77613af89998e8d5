#include "app/user_command.h"

#include "app/busy_guard.h"
#include "app/dialog_seams.h"

namespace matfit {

void runUserCommand(QWidget* window, const std::function<void()>& command) {
    if (BusyGuard::isBusy(window)) return;
    runCommand(window, [&] {
        const BusyGuard busy(window);
        command();
    });
}

}  // namespace matfit
