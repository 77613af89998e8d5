// The model page's commands: showing the page and the coefficient intervals, whose
// refits run on another thread while a modal progress box keeps the window's data still.
#include <QProgressDialog>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <future>

#include "app/fm_main.h"
#include "engine/commands/bootstrap_command.h"

namespace matfit {

void TfrmMain::btnModelClick() { pgMain->setCurrentWidget(tsModel); }

void TfrmMain::btnBootstrapClick() {
    if (!fitted) {
        appendLog(QStringLiteral("请先拟合!"));
        return;
    }
    const int replicates = tsModel->replicates();
    QProgressDialog progress(QStringLiteral("自助法：%1次重抽样并重新拟合……").arg(replicates), QStringLiteral("取消"), 0,
                             replicates, this);
    progress.setWindowTitle(QStringLiteral("系数区间"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    progress.setAutoReset(false);
    std::atomic<int> done{0};
    std::atomic<bool> cancelled{false};
    std::future<BootstrapResult> run = std::async(std::launch::async, [&] {
        return bootstrapCoefficients(workspace_, replicates, [&](int count, int) {
            done = count;
            return !cancelled.load();
        });
    });
    QTimer poll;
    poll.setInterval(50);
    connect(&poll, &QTimer::timeout, &progress, [&] {
        progress.setValue(done.load());
        if (run.wait_for(std::chrono::seconds(0)) == std::future_status::ready) progress.close();
    });
    connect(&progress, &QProgressDialog::canceled, &progress, [&] { cancelled = true; });
    poll.start();
    progress.exec();
    cancelled = true;  // closed some other way: stop the refits too
    const BootstrapResult result = run.get();
    appendLog(result.log);
    // A refusal (the rows no longer match the fit, e.g. after a start column the data
    // do not have) logs nothing of its own: say why.
    if (!result.ok() && result.log.empty()) appendLog(QString::fromUtf8(result.reason));
    if (result.ok()) tsModel->showIntervals(result.intervals);
}

}  // namespace matfit
