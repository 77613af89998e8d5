#include "app/model_page.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <qcustomplot.h>

#include <cmath>
#include <vector>

#include "app/model_list.h"
#include "app/outlier_list.h"
#include "app/substitution_table.h"
#include "app/wheel_guard.h"

#include "charts/chart_text.h"
#include "charts/cv_curve_chart.h"
#include "engine/commands/bootstrap_command.h"
#include "engine/commands/feature_columns.h"
#include "engine/text/number_text.h"

namespace matfit {
namespace {

enum Column { kName, kCoefficient, kMin, kMax, kLow, kHigh, kColumnCount };

/// Resamples the bootstrap draws unless the user asks for another number, and the most
/// it offers (on 100 000 samples a resample takes about 20 ms).
constexpr int kDefaultReplicates = 200;
constexpr int kMaxReplicates = 10000;

/// The least the curve and the table keep however small the page: below that the page
/// scrolls instead of squeezing them.
constexpr int kMinCurveHeight = 200;
constexpr int kMinTableRows = 5;

/// The prediction intervals' levels offered, in %, with one decimal.
constexpr double kMinLevelPercent = 50.0;
constexpr double kMaxLevelPercent = 99.9;

/// The tabs under the curve, in their order.
enum Tab { kCoefficientTab, kSubstitutionTab, kOutlierTab, kModelTab };
/// Around the contents of a tab and of the prediction box: tight, the page is narrow.
constexpr int kTabMargin = 4;

/// Asks for no more height than its least. The word-wrapped figures make the scroll area
/// size the page by the height its parts ask for; at their least, the page scrolls only
/// when the curve and the tables cannot have their least, and otherwise the splitter takes
/// what the figures and the commands leave.
class LeastHeightSplitter : public QSplitter {
public:
    using QSplitter::QSplitter;
    QSize sizeHint() const override { return {QSplitter::sizeHint().width(), minimumSizeHint().height()}; }
};

}  // namespace

ModelPage::ModelPage(QWidget* parent)
    : QWidget(parent),
      figures(new QLabel(this)),
      cvChart(new QCustomPlot(this)),
      coefTable(new QTableWidget(0, kColumnCount, this)),
      chkExtendedLambda(new QCheckBox(QStringLiteral("扩展λ搜索"), this)),
      spnReplicates(new QSpinBox(this)),
      btnBootstrap(new QPushButton(QStringLiteral("系数区间"), this)),
      btnCopyTable(new QPushButton(QStringLiteral("复制表格"), this)),
      btnPredict(new QPushButton(QStringLiteral("预测新配方…"), this)),
      btnPredictWithFile(new QPushButton(QStringLiteral("用模型文件预测…"), this)),
      substitution(new SubstitutionTable(this)),
      btnCalculator(new QPushButton(QStringLiteral("配方计算器…"), this)),
      spnLevel(new QDoubleSpinBox(this)),
      modelList(new ModelListView(this)),
      outlierList(new OutlierList(this)),
      btnDesign(new QPushButton(QStringLiteral("配方设计…"), this)) {
    figures->setTextFormat(Qt::PlainText);  // column names from the data file are never markup
    figures->setWordWrap(true);
    figures->setTextInteractionFlags(Qt::TextSelectableByMouse);
    coefTable->setHorizontalHeaderLabels({QStringLiteral("特征"), QStringLiteral("系数"), QStringLiteral("最小值"),
                                          QStringLiteral("最大值"), QStringLiteral("95%下限"), QStringLiteral("95%上限")});
    coefTable->verticalHeader()->hide();
    coefTable->verticalHeader()->setDefaultSectionSize(coefTable->fontMetrics().height() + 6);
    coefTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    coefTable->setSelectionMode(QAbstractItemView::ContiguousSelection);
    coefTable->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    chkExtendedLambda->setToolTip(
        QStringLiteral("勾选后，下次“拟合”在对数等距、远超0.000001~10的λ范围内做交叉验证（折的划分不变）；"
                       "最优λ落在范围端点时，范围继续向该端扩展"));
    spnReplicates->setRange(kMinBootstrapReplicates, kMaxReplicates);
    spnReplicates->setValue(kDefaultReplicates);
    spnReplicates->setSuffix(QStringLiteral(" 次"));
    spnReplicates->setToolTip(QStringLiteral("自助法重抽样次数"));
    btnBootstrap->setToolTip(QStringLiteral("自助法：有放回地重抽样本、按所选λ重新拟合，得到每个系数的95%区间"));
    btnCopyTable->setToolTip(QStringLiteral("把系数表复制到剪贴板（制表符分隔，可直接粘贴到表格软件）"));
    btnPredict->setToolTip(QStringLiteral("用模型列表中的模型（当前拟合及添加的模型文件）一起预测一个配方CSV文件中的各配方，"
                                          "结果写入“文件名+_预测.csv”"));
    btnPredictWithFile->setToolTip(
        QStringLiteral("打开导出的模型文件（_模型.json 完整精度，或 _模型.csv），用它预测一个配方CSV文件"));

    btnCalculator->setToolTip(
        QStringLiteral("输入一个配方，即时看到模型列表中每个模型的预测值、预测区间、超出范围和适用域"));
    spnLevel->setRange(kMinLevelPercent, kMaxLevelPercent);
    spnLevel->setDecimals(1);
    spnLevel->setValue(static_cast<double>(kDefaultIntervalLevel) * 100.0 / kLevelScale);
    spnLevel->setSuffix(QStringLiteral(" %"));
    spnLevel->setToolTip(QStringLiteral("预测区间（CV+）的置信水平：“预测新配方…”“用模型文件预测…”和配方计算器都用它"));

    btnDesign->setToolTip(QStringLiteral("求满足各性质窗口的配方（线性规划）：用模型列表中的模型（当前拟合及添加的模型文件），每个性质一个"));

    // The curve and the tables share the height by a splitter the user can move; on a
    // page too low for both at their least, the page scrolls.
    cvChart->setMinimumHeight(kMinCurveHeight);
    coefTable->setMinimumHeight(coefTable->horizontalHeader()->sizeHint().height() +
                                kMinTableRows * coefTable->verticalHeader()->defaultSectionSize() +
                                coefTable->horizontalScrollBar()->sizeHint().height() + 2 * coefTable->frameWidth());
    outlierList->setMinimumHeight(coefTable->minimumHeight());

    auto* coefficients = new QWidget;
    auto* coefficientsLayout = new QVBoxLayout(coefficients);
    coefficientsLayout->setContentsMargins(0, kTabMargin, 0, 0);
    coefficientsLayout->addWidget(coefTable, 1);
    auto* commands = new QHBoxLayout;
    commands->addWidget(spnReplicates);
    commands->addWidget(btnBootstrap);
    commands->addStretch();
    commands->addWidget(btnCopyTable);
    coefficientsLayout->addLayout(commands);
    auto* substitutions = new QWidget;
    auto* substitutionsLayout = new QVBoxLayout(substitutions);
    substitutionsLayout->setContentsMargins(0, kTabMargin, 0, 0);
    substitutionsLayout->addWidget(substitution);
    auto* models = new QWidget;
    auto* modelsLayout = new QVBoxLayout(models);
    modelsLayout->setContentsMargins(0, kTabMargin, 0, 0);
    modelsLayout->addWidget(modelList);
    modelsLayout->addStretch();
    tabTables = new QTabWidget;
    tabTables->setDocumentMode(true);  // no frame of its own inside the splitter
    tabTables->addTab(coefficients, QStringLiteral("系数"));
    tabTables->addTab(substitutions, QStringLiteral("替代效应"));
    tabTables->addTab(outlierList, QStringLiteral("离群样本"));
    tabTables->addTab(models, QString());

    splCurveTable = new LeastHeightSplitter(Qt::Vertical, this);
    splCurveTable->setChildrenCollapsible(false);
    splCurveTable->addWidget(cvChart);
    splCurveTable->addWidget(tabTables);
    splCurveTable->setStretchFactor(0, 3);
    splCurveTable->setStretchFactor(1, 2);

    // The commands that use the models stay in view under the tabs, in two rows: the
    // level, captioned above its box, beside the buttons that use it; three narrow
    // columns fit the narrowest page.
    grpPredict = new QGroupBox(QStringLiteral("预测与设计"), this);
    auto* predictLayout = new QGridLayout(grpPredict);
    predictLayout->setContentsMargins(kTabMargin, kTabMargin, kTabMargin, kTabMargin);
    predictLayout->addWidget(btnPredict, 0, 0);
    predictLayout->addWidget(btnPredictWithFile, 0, 1);
    predictLayout->addWidget(btnCalculator, 1, 0);
    predictLayout->addWidget(btnDesign, 1, 1);
    predictLayout->addWidget(new QLabel(QStringLiteral("预测区间"), this), 0, 2, Qt::AlignBottom);
    predictLayout->addWidget(spnLevel, 1, 2);
    predictLayout->setColumnStretch(3, 1);

    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(figures);
    layout->addWidget(chkExtendedLambda);
    layout->addWidget(splCurveTable, 1);
    layout->addWidget(grpPredict);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(content);
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->addWidget(scroll);
    guardValuesFromWheel(*this);

    connect(btnBootstrap, &QPushButton::clicked, this, &ModelPage::bootstrapRequested);
    connect(btnPredict, &QPushButton::clicked, this, &ModelPage::predictRequested);
    connect(btnPredictWithFile, &QPushButton::clicked, this, &ModelPage::predictWithFileRequested);
    connect(btnCalculator, &QPushButton::clicked, this, &ModelPage::calculatorRequested);
    connect(modelList, &ModelListView::filesChanged, this, &ModelPage::enableModelCommands);
    connect(modelList, &ModelListView::modelsChanged, this, &ModelPage::showModelCount);
    connect(modelList, &ModelListView::addRequested, this, &ModelPage::addModelRequested);
    connect(btnDesign, &QPushButton::clicked, this, &ModelPage::designRequested);
    connect(btnCopyTable, &QPushButton::clicked, this, [this] { QApplication::clipboard()->setText(tableText()); });
    clear();
}

void ModelPage::clear() {
    figures->setText(QStringLiteral("尚无拟合结果：加载数据并拟合后，这里显示交叉验证曲线和系数表。"));
    plotCvCurveChart(*cvChart, {}, 0.0, 0.0);
    coefTable->setRowCount(0);
    outlierList->showNoFit();
    btnBootstrap->setEnabled(false);
    btnCopyTable->setEnabled(false);
    substitution->clear();
    showSubstitutionTab();
    hasFit_ = false;
    modelList->setCurrentFit(std::nullopt);
    enableModelCommands();
}

void ModelPage::enableModelCommands() {
    const bool anyModel = hasFit_ || !modelList->files().empty();
    btnPredict->setEnabled(anyModel);
    btnCalculator->setEnabled(anyModel);
}

void ModelPage::showSubstitutionTab() {
    const bool shown = !substitution->isHidden();
    tabTables->setTabEnabled(kSubstitutionTab, shown);
    tabTables->setTabToolTip(
        kSubstitutionTab,
        shown ? QString() : QStringLiteral("只有各样本特征之和都相同的拟合（成分数据，如百分比之和为100）才有替代效应"));
}

void ModelPage::showModelCount() {
    tabTables->setTabText(kModelTab, QStringLiteral("模型列表（%1）").arg(modelList->modelLines(hasFit_).size()));
}

void ModelPage::showFit(const Workspace& workspace, const FitResult& fit) {
    const RidgeModel& model = workspace.fit->model;
    const DataSet& data = workspace.fitDataSet();  // the ranges of the rows fitted
    const ColumnSelection& columns = workspace.columns;
    const TextCodec& codec = workspace.codec;
    // Figures in significant digits: an error of 1e-6 or a coefficient of 1e-4 keeps its own.
    QStringList lines{
        QStringLiteral("λ_min = %1（交叉验证误差最小，模型所用）；λ_1se = %2（误差在一个标准误之内的最大λ，更平滑）")
            .arg(significantText(fit.lambda), significantText(fit.lambdaOneSe)),
        QStringLiteral("拟合R² = %1，交叉验证R² = %2，交叉验证RMSE = %3（样本由未见过它的折模型预测）")
            .arg(significantText(model.r2), significantText(fit.cvR2), significantText(fit.cvRmse))};
    if (fit.constantSum) {
        lines << QStringLiteral("各样本特征之和都约为%1：单个系数不唯一，只有系数之差有意义。")
                     .arg(QString::fromStdString(formatFixed(fit.constantSum->total, 2)));
    }
    if (!columns.excluded_columns.empty()) {
        const std::vector<std::size_t> excluded(columns.excluded_columns.begin(), columns.excluded_columns.end());
        lines << QStringLiteral("未参与拟合：") + QString::fromStdString(columnNames(data, excluded, codec));
    }
    if (!workspace.excludedRows.empty())
        lines << QString::fromStdString(excludedRowsLine(workspace.excludedRows, workspace.targets().size()));
    figures->setText(lines.join('\n'));
    plotCvCurveChart(*cvChart, fit.cv, fit.lambda, fit.lambdaOneSe);

    coefTable->setRowCount(static_cast<int>(model.coef.size()));
    const auto setCell = [this](int row, int column, const QString& text) {
        auto* item = new QTableWidgetItem(text);
        if (column != kName) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        coefTable->setItem(row, column, item);
    };
    for (std::size_t i = 0; i < model.coef.size(); ++i) {
        const int row = static_cast<int>(i);
        const bool intercept = i == 0;
        const std::size_t column = intercept ? 0 : fileColumnOf(columns.start_col, columns.excluded_columns, i - 1);
        setCell(row, kName, intercept ? QStringLiteral("截距") : QString::fromStdString(columnName(data, column, codec)));
        setCell(row, kCoefficient, significantText(model.coef[i]));
        const bool ranged = !intercept && column < data.columnMin.size() && column < data.columnMax.size();
        setCell(row, kMin, ranged ? significantText(data.columnMin[column]) : QString());
        setCell(row, kMax, ranged ? significantText(data.columnMax[column]) : QString());
        setCell(row, kLow, QString());
        setCell(row, kHigh, QString());
    }
    outlierList->showFit(workspace);
    btnBootstrap->setEnabled(true);
    btnCopyTable->setEnabled(true);
    substitution->showFit(workspace);
    showSubstitutionTab();
    hasFit_ = true;
    modelList->setCurrentFit(QString::fromStdString(codec.fileText(data.propertyName)));
    enableModelCommands();
}

void ModelPage::showIntervals(const CoefficientIntervals& intervals) {
    const int rows = std::min(coefTable->rowCount(), static_cast<int>(std::min(intervals.lo.size(), intervals.hi.size())));
    for (int row = 0; row < rows; ++row) {
        coefTable->item(row, kLow)->setText(significantText(intervals.lo[static_cast<std::size_t>(row)]));
        coefTable->item(row, kHigh)->setText(significantText(intervals.hi[static_cast<std::size_t>(row)]));
    }
    substitution->showIntervals(intervals);
}

QString ModelPage::tableText() const {
    QStringList lines;
    QStringList header;
    for (int column = 0; column < coefTable->columnCount(); ++column)
        header << coefTable->horizontalHeaderItem(column)->text();
    lines << header.join('\t');
    for (int row = 0; row < coefTable->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < coefTable->columnCount(); ++column) cells << coefTable->item(row, column)->text();
        lines << cells.join('\t');
    }
    return lines.join('\n') + '\n';
}

int ModelPage::replicates() const { return spnReplicates->value(); }

std::int64_t ModelPage::level() const {
    return std::llround(spnLevel->value() * static_cast<double>(kLevelScale) / 100.0);
}

LambdaGrid ModelPage::lambdaGrid() const {
    return chkExtendedLambda->isChecked() ? LambdaGrid::Extended : LambdaGrid::Default;
}

}  // namespace matfit
