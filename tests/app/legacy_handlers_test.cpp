// The legacy tools' handlers, called directly since their buttons stay hidden: the
// recipe grid, the log, and the predictions they replace.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QRegularExpression>

#include <utility>

#include "window_fixture.h"

namespace matfit::test {
namespace {

// Adds to the window fixture a load through the legacy handler, and removes the exported
// prediction file after each test.
class LegacyHandlers : public WindowTest {
protected:
    // Runs after the test body. A prediction file that was there before the test is not deleted,
    // though a fit may have written to it.
    ~LegacyHandlers() override {
        // The fits write their prediction file next to the program, here the test binary.
        if (!hadPredictionFile) QFile::remove(predictionFile());
    }

    /// Runs the legacy load with `path` chosen in the open dialog (empty: cancelled).
    void loadRecipes(const QString& path) {
        // Replaces the fixture's chooser for this one call and moves it back afterwards, so later
        // loads in the same test get the fixture's answers again. The path is captured by value.
        OpenFileChooser fixtureChooser = setOpenFileChooser([path](QWidget*, const OpenDialog&) { return path; });
        form->btnLoadDataClick();
        setOpenFileChooser(std::move(fixtureChooser));
    }

    static QString predictionFile() {
        return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("预测结果.csv"));
    }

    // Read while the fixture is being built, before any fit can write the file. Asked in the
    // destructor instead, the answer would be true for a file the test itself had made.
    const bool hadPredictionFile = QFile::exists(predictionFile());
};

// Density = 1 + 0.02·SiO2 − 0.1·Al2O3 exactly.
const QString kRecipes = QStringLiteral(
    "二氧化硅,氧化铝,密度\n"
    "70,0,2.4\n"
    "x,1,2\n"
    "65,2,2.1\n"
    "60,3,1.9\n"
    "72,1,2.34\n"
    "68,4,1.96\n");

TEST_F(LegacyHandlers, LoadClearsTheLogAndShowsTheRecipesUnderPercentHeaders) {
    TfrmMain& w = *form;
    // Must be gone after the load: the comparison below lists the complete log.
    w.appendLog(QStringLiteral("line of an earlier command"));
    w.edtTargetProperty->setText(QStringLiteral("Density"));
    loadRecipes(writeCsv(QStringLiteral("recipes.csv"), kRecipes));

    // The row beginning with "x" is reported and skipped, leaving five of the six data rows. Its
    // number, 3, counts the header as the first line.
    EXPECT_EQ(logLines(), QStringList({"CSV表头解析成功：", "  氧化物列表：二氧化硅, 氧化铝", "  性能指标：密度",
                                       "警告：第3行第1列不是数值，跳过", "成功读取 5 组配方数据",
                                       "数据已显示到表格，可进行岭回归拟合"}));
    ASSERT_EQ(w.recipes.size(), 5u);
    ASSERT_EQ(w.oxideNames.size(), 2u);
    ASSERT_EQ(w.sgData->colCount(), 4);
    ASSERT_EQ(w.sgData->rowCount(), 6);
    // Oxide titles come from the file with "(%)" added, but the last title comes from the target
    // edit, which is why it reads Density and not the file's own name.
    EXPECT_EQ(gridRow(0), QStringList({"序号", "二氧化硅(%)", "氧化铝(%)", "Density"}));
    EXPECT_EQ(gridRow(1), QStringList({"1", "70", "", "2.4"}));
    // Row numbers run on over the skipped line, so the sixth data row of the file is recipe 5.
    EXPECT_EQ(gridRow(5), QStringList({"5", "68", "4", "1.96"}));
    const int widths[] = {60, 80, 80, 100};
    for (int column = 0; column < 4; ++column) EXPECT_EQ(w.sgData->colWidth(column), widths[column]) << column;
    EXPECT_FALSE(w.dataLoaded) << "the legacy data is separate from the main workflow";
}

TEST_F(LegacyHandlers, AFailedOrCancelledLoadLeavesTheGridAsItWas) {
    loadRecipes(writeCsv(QStringLiteral("recipes.csv"), kRecipes));
    const QStringList header = gridRow(0);

    // An empty path stands for a cancelled dialog, which keeps the recipes already read.
    loadRecipes(QString());
    EXPECT_EQ(form->recipes.size(), 5u);

    loadRecipes(writeCsv(QStringLiteral("header only.csv"), QStringLiteral("a,b\n")));
    // A failed load clears the log and the recipes before it finds that no data row follows. The
    // grid is filled only on success, so it still shows the earlier table.
    EXPECT_EQ(logLines(), QStringList({"CSV表头解析成功：", "  氧化物列表：a", "  性能指标：b", "错误：CSV文件无有效数据行"}));
    EXPECT_TRUE(form->recipes.empty());
    EXPECT_EQ(gridRow(0), header);
}

TEST_F(LegacyHandlers, FitsWithoutRecipesAskForThemFirst) {
    // Each handler checks for recipes itself and stops after one line.
    form->btnLineFitClick();
    form->btnMultiFitClick();
    form->btnMultiFitRidgeClick();
    EXPECT_EQ(logLines(), QStringList({"请先加载CSV数据！", "请先加载CSV数据！", "请先加载CSV数据！"}));
}

TEST_F(LegacyHandlers, LineFitReportsTheFirstOxideAgainstTheTypedPropertyName) {
    loadRecipes(writeCsv(QStringLiteral("recipes.csv"), kRecipes));
    form->edtTargetProperty->setText(QStringLiteral("密度"));
    // Removes the lines of the load, so the count of five covers the fit alone.
    form->memoResult->clear();
    form->btnLineFitClick();
    const QStringList lines = logLines();
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines.mid(0, 2), QStringList({"=== 单变量线性拟合结果 ===", "自变量：二氧化硅，因变量：密度"}));
    // Only the beginning is compared: the predicted value is a fitted number, since one oxide
    // alone does not determine the density here.
    EXPECT_TRUE(lines.constLast().startsWith(QStringLiteral("预测：二氧化硅=67.0% → 密度="))) << lines.constLast().toStdString();
}

TEST_F(LegacyHandlers, MultiFitReplacesThePredictionsAndExportsNextToTheProgram) {
    TfrmMain& w = *form;
    // A single pair with values that occur nowhere in the recipes; finding five pairs later proves
    // that the list was replaced and not extended.
    w.workspace.predictions = std::make_shared<const std::vector<PredictionPair>>(std::vector<PredictionPair>{{9.0, 9.0}});
    loadRecipes(writeCsv(QStringLiteral("recipes.csv"), kRecipes));
    w.edtTargetProperty->setText(QStringLiteral("密度"));
    w.memoResult->clear();
    w.btnMultiFitClick();

    const QStringList lines = logLines();
    ASSERT_EQ(lines.size(), 16) << lines.join('\n').toStdString();
    // The recipes lie exactly on one plane, so the printed coefficients are known in advance: 1 +
    // 0.02 × 68 - 0.1 × 4 = 1.96 for the last recipe.
    EXPECT_EQ(lines.filter(QRegularExpression(QStringLiteral("^密度 = "))),
              QStringList{QStringLiteral("密度 = 1.000000 + 0.020000×二氧化硅-0.100000×氧化铝")});
    EXPECT_EQ(lines.filter(QRegularExpression(QStringLiteral("^CSV文件路径："))),
              QStringList{QStringLiteral("CSV文件路径：") + QDir::toNativeSeparators(predictionFile())});
    ASSERT_EQ(w.workspace.pairs().size(), 5u);
    EXPECT_EQ(w.workspace.pairs()[4].trueValue, 1.96);
    // The true value is compared exactly, but the prediction passes through the solver and may
    // differ by rounding.
    EXPECT_NEAR(w.workspace.pairs()[4].predictedValue, 1.96, 1e-9);
    EXPECT_TRUE(QFile::exists(predictionFile()));
}

TEST_F(LegacyHandlers, RidgeFitSearchesLambdaAndReplacesThePredictions) {
    TfrmMain& w = *form;
    loadRecipes(writeCsv(QStringLiteral("recipes.csv"), kRecipes));
    w.memoResult->clear();
    w.btnMultiFitRidgeClick();

    const QStringList lines = logLines();
    // Counts one line for each λ tried, fourteen in all, by its fixed eight decimals.
    EXPECT_EQ(lines.filter(QRegularExpression(QStringLiteral("^λ=\\d+\\.\\d{8} → 交叉验证MSE="))).size(), 14);
    EXPECT_TRUE(lines.contains(QStringLiteral("拟合成功！")));
    EXPECT_EQ(lines.last(), QStringLiteral("导出数据行数：5"));
    ASSERT_EQ(w.workspace.pairs().size(), 5u);
    EXPECT_EQ(w.workspace.pairs()[0].trueValue, 2.4);
    // Running the handlers must not bring their buttons back into view.
    for (QPushButton* button : {w.btnLoadData, w.btnLineFit, w.btnMultiFit, w.btnMultiFitRidge})
        EXPECT_TRUE(button->isHidden()) << button->objectName().toStdString();
}

}  // namespace
}  // namespace matfit::test
