#pragma once
// Long commands on another thread: a window-modal progress box shows their steps, keeps
// the window painting and movable, keeps the user from starting anything else on the
// same data meanwhile, and offers to cancel.
#include <QProgressDialog>
#include <QString>
#include <QTimer>

#include <QEventLoop>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <limits>
#include <system_error>

#include "app/busy_guard.h"
#include "app/dialog_seams.h"
#include "engine/step_progress.h"

namespace matfit {

/// Runs `work` with a progress that counts its steps and says whether to go on; returns
/// its result once it has finished, or has stopped after the user cancelled. The box
/// shows only when the work takes longer than `showAfterMs`.
template <class Result>
Result runWithProgress(QWidget* parent, const QString& title, const QString& label, int showAfterMs,
                       const std::function<Result(const StepProgress&)>& work) {
    QProgressDialog progress(label, QStringLiteral("取消"), 0, 0, parent);
    progress.setWindowTitle(title);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(std::numeric_limits<int>::max());  // shown below, when it is time
    progress.setAutoReset(false);
    progress.setAutoClose(false);
    std::atomic<int> done{0};
    std::atomic<int> total{0};
    std::atomic<bool> cancelled{false};
    const StepProgress counting = [&](int stepsDone, int steps) {
        done = stepsDone;
        total = steps;
        runWorkStepHook();
        return !cancelled.load();
    };
    // The work reads the window's data: nothing the user does meanwhile may change them.
    const BusyGuard busy(parent);
    std::future<Result> run;
    try {
        run = std::async(std::launch::async, [&] { return work(counting); });
    } catch (const std::system_error&) {
        // No thread to be had (memory is short): the work runs here, without the box.
        return work(counting);
    }
    const auto finished = [&] { return run.wait_for(std::chrono::seconds(0)) == std::future_status::ready; };

    QEventLoop loop;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (finished()) {
            loop.quit();
            return;
        }
        progress.setMaximum(total.load());
        progress.setValue(done.load());
    });
    QObject::connect(&progress, &QProgressDialog::canceled, &loop, [&] {
        cancelled = true;
        loop.quit();
    });
    poll.start();
    // Short work shows no box: until then the window repaints and drops its input (the
    // guard above), as if the work ran on its own thread. Longer work gets the box, which
    // lets the window be moved and repainted, and takes the click on 取消.
    QTimer::singleShot(showAfterMs, &loop, &QEventLoop::quit);
    loop.exec();
    if (!finished() && !cancelled) {
        progress.show();
        loop.exec();
    }
    cancelled = true;  // whatever ended the wait, the work is not to go on
    return run.get();
}

}  // namespace matfit
