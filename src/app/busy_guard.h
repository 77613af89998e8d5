#pragma once
// While a command runs, its window takes no input that could start another command or
// change its data. Long commands work on a copy of the window's data on a worker while
// the window keeps painting; a file dropped, a key or a click handled meanwhile would
// load, fit or change columns before the worker's result is taken in.
class QWidget;

namespace matfit {

/// Marks the window of `widget` busy for the guard's lifetime; guards nest. While a
/// window is busy, the mouse clicks, keys, wheel turns, shortcuts, context menus and
/// drags and drops aimed at its widgets are dropped, not held back for later; a menu
/// of the window that is open when it becomes busy is closed. Painting, moving and
/// resizing go on, and the window's dialogs (the progress box and its 取消) take input
/// as usual.
class BusyGuard {
public:
    explicit BusyGuard(QWidget* widget);
    ~BusyGuard();
    BusyGuard(const BusyGuard&) = delete;
    BusyGuard& operator=(const BusyGuard&) = delete;

    /// True while a guard for the window of `widget` exists.
    static bool isBusy(const QWidget* widget);

private:
    QWidget* window_;
};

}  // namespace matfit
