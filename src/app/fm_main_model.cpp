// The model page's commands: showing the page, the coefficient intervals, whose refits
// run on another thread while a modal progress box keeps the window's data still, and
// predicting new recipes.
#include <QFile>
#include <QProgressDialog>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <future>

#include "app/fm_main.h"
#include "app/qt_text.h"
#include "engine/commands/bootstrap_command.h"
#include "engine/commands/fitted_model.h"
#include "engine/commands/predict_command.h"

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

void TfrmMain::btnPredictClick() {
    if (!fitted) {
        appendLog(QStringLiteral("请先拟合!"));
        return;
    }
    const std::optional<SavedModel> model =
        fittedModel(ridgeModel, lastFit_, QFile::encodeName(loadedFileName).toStdString(), qtTextCodec());
    if (!model) {
        appendLog(QStringLiteral("当前模型与特征开始列不一致，请重新拟合后再预测"));
        return;
    }
    predictChosenRecipes(*model);
}

void TfrmMain::btnPredictWithFileClick() {
    OpenDialog modelDialog{QStringLiteral("模型文件 (*.json;*.csv)|*.json;*.csv|所有文件 (*.*)|*.*"),
                           QStringLiteral("选择模型文件（_模型.json 或 _模型.csv）"), QStringLiteral("json"), QString()};
    if (!modelDialog.execute(this)) return;
    const ModelFileResult opened = openModelFile(QFile::encodeName(modelDialog.fileName).toStdString(), qtTextCodec());
    appendLog(opened.log);
    if (opened.ok()) predictChosenRecipes(*opened.model);
}

void TfrmMain::predictChosenRecipes(const SavedModel& model) {
    OpenDialog recipesDialog{QStringLiteral("CSV文件 (*.csv)|*.csv|所有文件 (*.*)|*.*"),
                             QStringLiteral("选择待预测的配方CSV文件"), QStringLiteral("csv"), QString()};
    if (!recipesDialog.execute(this)) return;
    const OutputPlace place{QFile::encodeName(recipesDialog.fileName).toStdString(), std::nullopt};
    appendLog(predictRecipes(model, place, qtTextCodec()).log);
}

}  // namespace matfit
