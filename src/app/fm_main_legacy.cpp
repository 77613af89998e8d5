// The legacy fitting tools on the four hidden buttons: the legacy library does the
// work; these handlers hand it the window's dialog, grid, log and members.
#include <QCoreApplication>
#include <QFile>
#include <QLocale>

#include <string>
#include <string_view>
#include <utility>

#include "qt_support/qt_text.h"
#include "app/fm_main.h"
#include "legacy/legacy_commands.h"
#include "legacy/recipe_csv.h"

namespace matfit {
namespace {

/// The legacy tools' view of the window: its log, GBK names shown as window text, the
/// user's decimal separator, and the event processing of the λ search.
LegacyLog windowLog(TfrmMain& window) {
    LegacyLog log;
    log.line = [&window](const std::string& line) { window.appendLog(QString::fromUtf8(line)); };
    log.clear = [&window] { window.memoResult->clear(); };
    log.decodeFileText = qtTextCodec().fileTextToUtf8;
    log.processEvents = [] { QCoreApplication::processEvents(); };
    log.decimalSeparator = QLocale::system().decimalPoint().toStdString();
    return log;
}

/// The folder of the running program, where the prediction file goes.
std::string programFolder() { return QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString(); }

/// Fills sgData from the legacy recipes: "序号", one "name(%)" column per oxide and the
/// property column titled with the text of edtTargetProperty. Amounts show only when
/// greater than 0; every value in the general form with 15 significant digits.
void showRecipesInGrid(TfrmMain& window) {
    GridTable table;
    for (const std::string& name : window.oxideNames) table.columnTitles << fromAnsi(name) + QStringLiteral("(%)");
    table.columnTitles << window.edtTargetProperty->text();
    Matrix amounts;
    for (const Recipe& recipe : window.recipes) {
        std::vector<double>& row = amounts.emplace_back();
        for (const OxideAmount& oxide : recipe.oxides) row.push_back(oxide.amount);
        table.properties.push_back(recipe.propertyValue);
    }
    table.features = std::make_shared<const Matrix>(std::move(amounts));
    table.sampleCount = window.recipes.size();
    table.propertyDigits = 15;
    window.sgData->showDataSet(std::move(table));
}

/// Runs a legacy fit that replaces the prediction pairs on success, on a copy of the
/// window's pairs that then becomes the window's.
template <class LegacyFit>
void replacingPredictions(TfrmMain& window, const LegacyFit& fit) {
    std::vector<PredictionPair> pairs = window.workspace.pairs();
    fit(pairs);
    window.workspace.predictions = std::make_shared<const std::vector<PredictionPair>>(std::move(pairs));
}

}  // namespace

void TfrmMain::btnLoadDataClick() {
    if (!odMain.execute(this)) return;
    const std::string path = QFile::encodeName(odMain.fileName).toStdString();
    if (!loadRecipeCsv(path, recipes, oxideNames, windowLog(*this))) return;
    showRecipesInGrid(*this);
    appendLog(QStringLiteral("数据已显示到表格，可进行岭回归拟合"));
}

void TfrmMain::btnLineFitClick() {
    runLineFit(recipes, oxideNames, edtTargetProperty->text().toStdString(), windowLog(*this));
}

void TfrmMain::btnMultiFitClick() {
    replacingPredictions(*this, [this](std::vector<PredictionPair>& predictions) {
        runMultiFit(recipes, oxideNames, edtTargetProperty->text().toStdString(), predictions, programFolder(),
                    windowLog(*this));
    });
}

void TfrmMain::btnMultiFitRidgeClick() {
    replacingPredictions(*this, [this](std::vector<PredictionPair>& predictions) {
        runMultiFitRidge(recipes, oxideNames, edtTargetProperty->text().toStdString(), predictions, programFolder(),
                         windowLog(*this));
    });
}

}  // namespace matfit
