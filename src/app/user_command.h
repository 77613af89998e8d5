#pragma once
// Clicks and keys that arrive while a command runs are dropped, not replayed: Qt would
// otherwise deliver them once the command is done, to the window as it is by then (a
// 清空日志 clicked during a fit would wipe the fit's results, a second 拟合 would fit
// again).
#include <functional>

class QWidget;

namespace matfit {

/// Runs `command` like runCommand, then discards the mouse presses, key presses and
/// wheel turns aimed at `window` that are still waiting to be delivered.
void runUserCommand(QWidget* window, const std::function<void()>& command);

}  // namespace matfit
