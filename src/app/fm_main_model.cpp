// The model page's commands: showing the page, the coefficient intervals (refits run
// with a progress box) and predicting new recipes.
#include <QFile>

#include "app/fm_main.h"
#include "app/progress_run.h"
#include "qt_support/qt_text.h"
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
    const BootstrapResult result = runWithProgress<BootstrapResult>(
        this, QStringLiteral("系数区间"), QStringLiteral("自助法：%1次重抽样并重新拟合……").arg(replicates), 0,
        [snapshot = workspace, replicates](const StepProgress& progress) {
            return bootstrapCoefficients(snapshot, replicates, progress);
        },
        cancelledBootstrap);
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
        fittedModel(workspace, lastFit_, QFile::encodeName(loadedFileName).toStdString());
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
