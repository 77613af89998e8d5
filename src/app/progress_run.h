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
#include <memory>
#include <system_error>
#include <thread>

#include "app/busy_guard.h"
#include "app/dialog_seams.h"
#include "engine/step_progress.h"

namespace matfit {

/// Keeps `worker`, whose result nobody waits for any more, until finishLeftWork.
void leaveWorking(std::thread worker);
/// Waits for the work that runWithProgress stopped waiting for; the window's end calls it,
/// so that no work outlives what it uses of the program.
void finishLeftWork();

/// Runs `work` on a thread of its own with a progress that counts its steps and says
/// whether to go on, and returns its result once it has finished. When the user cancels,
/// it returns `cancelled()` at once: the work holds only its own copies of what it reads,
/// so it is left to stop at its next step and its result is dropped. The box shows only
/// when the work takes longer than `showAfterMs`.
template <class Result>
Result runWithProgress(QWidget* parent, const QString& title, const QString& label, int showAfterMs,
                       std::function<Result(const StepProgress&)> work, const std::function<Result()>& cancelled) {
    QProgressDialog progress(label, QStringLiteral("取消"), 0, 0, parent);
    progress.setWindowTitle(title);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(std::numeric_limits<int>::max());  // shown below, when it is time
    progress.setAutoReset(false);
    progress.setAutoClose(false);
    // Shared with the work, which may outlive this call.
    struct Steps {
        std::atomic<int> done{0};
        std::atomic<int> total{0};
        std::atomic<bool> stop{false};
    };
    const auto steps = std::make_shared<Steps>();
    const StepProgress counting = [steps](int stepsDone, int stepsInAll) {
        steps->done = stepsDone;
        steps->total = stepsInAll;
        runWorkStepHook();
        return !steps->stop.load();
    };
    // The work has its own copy of the window's data; the user is not to start anything
    // else on them, or change them, until its result is taken in.
    const BusyGuard busy(parent);
    auto task = std::make_shared<std::packaged_task<Result()>>(
        [work = std::move(work), counting] { return work(counting); });
    std::future<Result> run = task->get_future();
    std::thread worker;
    try {
        worker = std::thread([task] { (*task)(); });
    } catch (const std::system_error&) {
        // No thread to be had (memory is short): the work runs here, without the box.
        (*task)();
        return run.get();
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
        progress.setMaximum(steps->total.load());
        progress.setValue(steps->done.load());
    });
    QObject::connect(&progress, &QProgressDialog::canceled, &loop, [&] {
        steps->stop = true;
        loop.quit();
    });
    poll.start();
    // Short work shows no box: until then the window repaints and drops its input (the
    // guard above), as if the work ran on its own thread. Longer work gets the box, which
    // lets the window be moved and repainted, and takes the click on 取消.
    QTimer::singleShot(showAfterMs, &loop, &QEventLoop::quit);
    loop.exec();
    if (!finished() && !steps->stop) {
        progress.show();
        loop.exec();
    }
    steps->stop = true;  // whatever ended the wait, the work is not to go on
    if (!finished()) {
        leaveWorking(std::move(worker));
        return cancelled();
    }
    worker.join();
    return run.get();
}

}  // namespace matfit
