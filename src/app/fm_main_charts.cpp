// Chart commands of the main window: scatter chart, residual distribution chart,
// model export and the cursor read-out on the scatter chart. The drawing itself lives
// in app/charts; these handlers only check and set the window's flags around it.
#include <QFile>
#include <QMouseEvent>

#include <exception>

#include "app/charts/chart_image.h"
#include "app/charts/cursor_readout.h"
#include "app/charts/residual_chart.h"
#include "app/charts/scatter_chart.h"
#include "app/fm_main.h"

namespace matfit {

void TfrmMain::setUpCharts() {
    // lHint and lXY lie over the bottom edge of Chart1; keep the plot and its legend clear of them.
    QCPLayoutGrid* layout = Chart1->plotLayout();
    layout->setAutoMargins(QCP::msNone);
    layout->setMargins(QMargins(0, 0, 0, lHint->height() + 4));
    installSaveImageMenu(*Chart1);
    installSaveImageMenu(*chtPareto);
}

void TfrmMain::btnDrawScatterClick() {
    if (!fitted) {
        appendLog(QStringLiteral("未拟合"));
        return;
    }
    if (!scatterDrawn) {
        const ScatterChartOutcome outcome = plotScatterChart(*Chart1, predictions, edtTargetProperty->text(),
                                                             [this](const QString& line) { appendLog(line); });
        if (outcome.drawn) {
            lHint->setText(outcome.hint);
            scatterDrawn = true;
        }
    }
    pgMain->setCurrentWidget(tsScatter);
}

void TfrmMain::btnDrawParetoClick() {
    if (!fitted) {
        appendLog(QStringLiteral("未拟合"));
        return;
    }
    try {
        if (!residualChartDrawn) {
            const ChartReport report{[this](const QString& line) { appendLog(line); },
                                     [this](const QString& text) { showMessage(this, text); }};
            residualChartDrawn = plotResidualChart(*chtPareto, ridgeModel.rel_residuals, report);
        }
        pgMain->setCurrentWidget(tsPareto);
    } catch (const std::exception& error) {
        appendLog(QStringLiteral("绘图失败：") + QString::fromUtf8(error.what()));
    }
}

void TfrmMain::btnExportMDClick() {
    if (!fitted) {
        appendLog(QStringLiteral("请先拟合!"));
        return;
    }
    // Both files are always attempted; the second does not depend on the first.
    const QString modelPath = loadedFileName + QStringLiteral("_模型.csv");
    const bool modelSaved = ridgeModel.exportModel(QFile::encodeName(modelPath).toStdString());
    appendLog((modelSaved ? QStringLiteral("模型已保存:") : QStringLiteral("模型保存失败:")) + modelPath);

    const QString residualPath = loadedFileName + QStringLiteral("_拟合残差.csv");
    const bool residualsSaved = ridgeModel.exportResults(QFile::encodeName(residualPath).toStdString());
    appendLog((residualsSaved ? QStringLiteral("拟合残差已保存:") : QStringLiteral("拟合残差保存失败:")) + residualPath);
}

void TfrmMain::Chart1MouseMove(QMouseEvent* event) { showCursorValues(*Chart1, event->position(), *lXY); }

}  // namespace matfit
