#pragma once
// A command the user starts (a button, a shortcut, a dropped file) runs with its window
// busy: the clicks, keys and drops that reach the window while it runs (its wait for a
// worker and its dialogs keep events flowing) are dropped, neither handled in its middle
// nor replayed once it is done (a 清空日志 clicked during a fit would wipe the fit's
// results, a second 拟合 would fit again, a dropped file would load under the fit).
#include <functional>

class QWidget;

namespace matfit {

/// Runs `command` like runCommand while the window of `window` is busy (see BusyGuard).
/// A command asked for while that window is already busy, e.g. by the delayed click of
/// a shortcut, is dropped.
void runUserCommand(QWidget* window, const std::function<void()>& command);

}  // namespace matfit
