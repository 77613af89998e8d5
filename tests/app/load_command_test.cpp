// "加载.CSV数据": the grid, the log line, the target edit and the flags.
#include <QDir>
#include <QFile>

#if defined(__unix__)
#include <sys/stat.h>
#endif

#include "window_fixture.h"

namespace matfit::test {
namespace {

using LoadCommand = WindowTest;

TEST_F(LoadCommand, ShowsTheDataInTheGridAndSetsTheFlags) {
    TfrmMain& w = *form;
    QDir(inScratch({})).mkdir(QStringLiteral("玻璃数据"));
    const QString path = writeCsv(QStringLiteral("玻璃数据/配方.csv"), kGlassCsv);
    loadFile(path);

    EXPECT_EQ(dialogTitles, QStringList({"选择玻璃配方CSV数据文件"}));
    EXPECT_EQ(w.lFileName->text(), QDir::toNativeSeparators(path));
    EXPECT_EQ(w.odMain.fileName, QDir::toNativeSeparators(path));
    EXPECT_EQ(w.edtTargetProperty->text(), QStringLiteral("密度"));
    EXPECT_TRUE(w.dataLoaded);
    EXPECT_FALSE(w.fitted);
    EXPECT_EQ(w.workspace.rows().size(), 6u);
    EXPECT_EQ(w.workspace.targets().size(), 6u);
    EXPECT_EQ(logLines(), QStringList({"数据已成功加载到网格！共6行数据，3个特征"}));
    EXPECT_EQ(w.udFeatureStartCol->maximum(), 2);

    ASSERT_EQ(w.sgData->colCount(), 5);
    ASSERT_EQ(w.sgData->rowCount(), 7);
    EXPECT_EQ(gridRow(0), QStringList({"序号", "SiO2", "Al2O3", "B2O3", "密度"}));
    EXPECT_EQ(gridRow(1), QStringList({"1", "70", "", "12.5", "2.31"}));       // a zero feature is an empty cell
    EXPECT_EQ(gridRow(2), QStringList({"2", "65.25", "2", "", "2.4"}));
    EXPECT_EQ(gridRow(3), QStringList({"3", "60", "3.5", "", "-0.125"}));      // negative feature hidden, property shown
    const int widths[] = {60, 80, 80, 80, 100};
    for (int column = 0; column < 5; ++column) EXPECT_EQ(w.sgData->colWidth(column), widths[column]) << column;
}

TEST_F(LoadCommand, ShowsRowsOfAnyLengthInTheGridsNumberTexts) {
    struct Case {
        const char* csv;
        std::vector<QStringList> rows;  // header row first
    };
    const Case cases[] = {
        {"a,b,c,p\n0.30000000000000004,1e-7,123456789012345678,2.123456789012\n",
         {{"序号", "a", "b", "c", "p"}, {"1", "0.3", "1E-7", "1.23456789012346E17", "2.123456789"}}},
        {"a,b,c,p\n1,2,3,4\n5,6\n",  // a row shorter than the header leaves empty cells
         {{"序号", "a", "b", "c", "p"}, {"1", "1", "2", "3", "4"}, {"2", "5", "", "", "6"}}},
        {"a,p\n1,2\n4,5,6\n",  // values beyond the header are not shown (a first row so long is refused)
         {{"序号", "a", "p"}, {"1", "1", "2"}, {"2", "4", "6"}}},
    };
    for (const Case& c : cases) {
        loadFile(writeCsv("shape.csv", QString::fromUtf8(c.csv)));
        ASSERT_EQ(form->sgData->rowCount(), static_cast<int>(c.rows.size())) << c.csv;
        for (std::size_t row = 0; row < c.rows.size(); ++row)
            EXPECT_EQ(gridRow(static_cast<int>(row)), c.rows[row]) << c.csv << " row " << row;
    }
    EXPECT_EQ(form->udFeatureStartCol->maximum(), 0) << "one feature: the maximum drops below the minimum";
}

TEST_F(LoadCommand, AFailedLoadChangesNothingButTheLog) {
    TfrmMain& w = *form;
    const QString glass = writeCsv("glass.csv", kGlassCsv);
    loadFile(glass);
    fitFrom("1");
    ASSERT_TRUE(w.fitted);
    w.scatterDrawn = true;
    const QStringList header = gridRow(0);
    const QStringList firstRow = gridRow(1);
    const std::vector<double> coefficients = w.workspace.fit->model.coef;

    struct Case {
        QString path;
        QString reason;
    };
    std::vector<Case> cases = {
        {writeCsv("header_only.csv", QStringLiteral("a,b,c\n")), "文件只有表头，没有一行以两个数字开头的数据"},
        {writeCsv("no_line_ends.csv", QStringLiteral("a,b,p\n") + QStringLiteral("1,").repeated(1000) + "2\n"),
         "有一行的数值比表头的列数多出一倍以上，可能缺少换行，或不是数据文件"},
        {writeCsv("remark.csv", QStringLiteral("a,b,p,note\n1,2,3\n")),
         "表头的列数多于任何一行数据的数值个数：最后一列必须是性质的数值，文字列（如备注）请删去"},
        {writeCsv("utf16.csv", QStringLiteral("a") + QChar(0) + QStringLiteral(",p\n1,2\n")),
         "表头含有空字节（NUL），不是GBK文本；UTF-16（Unicode）编码的文件请另存为GBK（ANSI）或UTF-8编码的CSV"},
    };
#if defined(__unix__)
    const QString pipe = inScratch(QStringLiteral("pipe.csv"));
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString notAFile = QStringLiteral("这不是普通文件（而是设备、管道或文件夹），只能加载保存在磁盘上的数据文件");
    cases.push_back({pipe, notAFile});  // no writer: opening it would wait for one
    cases.push_back({QStringLiteral("/dev/zero"), notAFile});  // no end
#endif
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const qsizetype linesBefore = logLines().size();
        loadFile(c.path);
        EXPECT_EQ(logLines().mid(linesBefore), QStringList({"加载失败", "原因：" + c.reason}));
        EXPECT_EQ(w.lFileName->text(), QDir::toNativeSeparators(glass)) << "the file whose data is still loaded";
        EXPECT_EQ(w.odMain.fileName, QDir::toNativeSeparators(c.path)) << "the dialog starts from the file last chosen";
        EXPECT_TRUE(w.dataLoaded);
        EXPECT_TRUE(w.fitted);
        EXPECT_TRUE(w.scatterDrawn);
        EXPECT_FALSE(w.residualChartDrawn);
        EXPECT_EQ(w.workspace.fit->model.coef, coefficients);
        EXPECT_EQ(w.edtTargetProperty->text(), QStringLiteral("密度"));
        EXPECT_EQ(gridRow(0), header);
        EXPECT_EQ(gridRow(1), firstRow);
        EXPECT_EQ(w.workspace.rows().size(), 6u);
        EXPECT_EQ(w.workspace.targets().size(), 6u);
    }
}

TEST_F(LoadCommand, AfterAFailedLoadFitAndExportWorkOnTheDataStillLoaded) {
    TfrmMain& w = *form;
    const QString glass = writeCsv("glass.csv", kGlassCsv);
    loadFile(glass);
    const QString headerOnly = writeCsv("header_only.csv", QStringLiteral("a,b,c\n"));
    loadFile(headerOnly);
    ASSERT_EQ(logLines().constLast(), QStringLiteral("原因：文件只有表头，没有一行以两个数字开头的数据"));

    const qsizetype linesBefore = logLines().size();
    fitFrom("1");
    ASSERT_TRUE(w.fitted);
    EXPECT_EQ(logLines().value(linesBefore), QStringLiteral("特征数3"));
    EXPECT_EQ(w.workspace.fit->y_true.size(), 6u);

    const qsizetype exportBefore = logLines().size();
    w.btnExportMD->click();
    const QString written = QDir::toNativeSeparators(glass);
    EXPECT_EQ(logLines().mid(exportBefore),
              QStringList({"模型已保存:" + written + "_模型.csv", "拟合残差已保存:" + written + "_拟合残差.csv",
                           "完整精度模型已保存:" + written + "_模型.json"}));
    EXPECT_FALSE(QFile::exists(headerOnly + "_模型.csv"));
    EXPECT_EQ(w.lFileName->text(), written);
}

TEST_F(LoadCommand, AUtf8FileShowsItsNamesAndTheLogSaysItWasUtf8) {
    TfrmMain& w = *form;
    // As Excel saves "CSV UTF-8": a byte-order mark first.
    const QString path = QString::fromStdString(scratch.write("utf8.csv", "\xEF\xBB\xBFSiO2,氧化铝,密度\n70,1,2.3\n72,2,2.4\n"));
    loadFile(path);
    EXPECT_EQ(logLines(), QStringList({"数据已成功加载到网格！共2行数据，2个特征",
                                       "注意：文件是UTF-8编码，已按UTF-8读入；导出的文件仍为GBK编码"}));
    EXPECT_EQ(gridRow(0), QStringList({"序号", "SiO2", "氧化铝", "密度"}));
    EXPECT_EQ(gridRow(1), QStringList({"1", "70", "1", "2.3"}));
    EXPECT_EQ(w.edtTargetProperty->text(), QStringLiteral("密度"));
}

TEST_F(LoadCommand, ARowOfAnotherLengthIsMarkedInTheGrid) {
    const DataGridModel& grid = form->sgData->gridModel();
    loadFile(writeCsv("short.csv", QStringLiteral("a,b,c,p\n1,2,3,4\n5,6\n7,8,9,10\n")));
    const QColor marked(DataGridModel::kRaggedRowBackground);
    const QString why = QStringLiteral("此行只有1列（第一行有3列，均不计最后的性质值）：数值个数与第一行不同，拟合无法取出特征列");
    for (int row = 0; row < 3; ++row) {
        const bool ragged = row == 1;
        SCOPED_TRACE(row);
        EXPECT_EQ(grid.headerData(row, Qt::Vertical, Qt::BackgroundRole), ragged ? QVariant(marked) : QVariant());
        EXPECT_EQ(grid.headerData(row, Qt::Vertical, Qt::ToolTipRole), ragged ? QVariant(why) : QVariant());
        for (int column = 0; column < 4; ++column)
            EXPECT_EQ(grid.data(grid.index(row, column), Qt::BackgroundRole), ragged ? QVariant(marked) : QVariant());
    }
    EXPECT_EQ(grid.headerData(1, Qt::Vertical, Qt::DisplayRole), QVariant(QStringLiteral("2"))) << "its number stays";
}

TEST_F(LoadCommand, ACancelledLoadLeavesTheWindowAsItWas) {
    TfrmMain& w = *form;
    const QString glass = writeCsv("glass.csv", kGlassCsv);
    loadFile(glass);
    fitFrom("1");
    ASSERT_TRUE(w.fitted);
    const QStringList header = gridRow(0);
    const std::vector<double> coefficients = w.workspace.fit->model.coef;
    const qsizetype linesBefore = logLines().size();
    // Some 20 MB: reading reports how far it is every few MB, and stops at the next report.
    const QString big = writeCsv("big.csv", "x,y,z,p\n" + QStringLiteral("1.25,2.5,3.75,5\n").repeated(1200000));

    cancelWhenProgressShows();
    loadFile(big);

    EXPECT_EQ(logLines().mid(linesBefore), QStringList({"已取消加载，保留之前的数据"}));
    EXPECT_EQ(w.lFileName->text(), QDir::toNativeSeparators(glass));
    EXPECT_EQ(w.odMain.fileName, QDir::toNativeSeparators(big)) << "the dialog starts from the file last chosen";
    EXPECT_TRUE(w.fitted);
    EXPECT_EQ(w.workspace.fit->model.coef, coefficients);
    EXPECT_EQ(w.workspace.rows().size(), 6u);
    EXPECT_EQ(w.sgData->rowCount(), 7);
    EXPECT_EQ(gridRow(0), header);
}

TEST_F(LoadCommand, CancellingTheDialogChangesNothing) {
    TfrmMain& w = *form;
    const QString path = writeCsv("glass.csv", kGlassCsv);
    loadFile(path);
    const QStringList log = logLines();
    loadFile(QString());  // cancelled
    EXPECT_EQ(w.lFileName->text(), QDir::toNativeSeparators(path));
    EXPECT_EQ(w.odMain.fileName, QDir::toNativeSeparators(path));
    EXPECT_EQ(logLines(), log);
    EXPECT_TRUE(w.dataLoaded);
}

TEST_F(LoadCommand, ASecondLoadReplacesTheGridAndClearsTheFit) {
    TfrmMain& w = *form;
    loadFile(writeCsv("glass.csv", kGlassCsv));
    fitFrom("1");
    ASSERT_TRUE(w.fitted);

    loadFile(writeCsv("small.csv", QStringLiteral("x,y\n1,2\n3,4\n")));
    EXPECT_TRUE(w.dataLoaded);
    EXPECT_FALSE(w.fitted);
    EXPECT_EQ(w.sgData->colCount(), 3);
    EXPECT_EQ(w.sgData->rowCount(), 3);
    EXPECT_EQ(gridRow(0), QStringList({"序号", "x", "y"}));
    EXPECT_EQ(gridRow(2), QStringList({"2", "3", "4"}));
    EXPECT_EQ(w.edtTargetProperty->text(), "y");
    EXPECT_EQ(logLines().constLast(), QStringLiteral("数据已成功加载到网格！共2行数据，1个特征"));
}

TEST_F(LoadCommand, AnEmptyPropertyNameTakesTheColumnTitleFromTheTargetEdit) {
    TfrmMain& w = *form;
    loadFile(writeCsv("glass.csv", kGlassCsv));
    loadFile(writeCsv("blank_property.csv", QStringLiteral("a,b,  \n1,2,3\n")));
    EXPECT_EQ(gridRow(0), QStringList({"序号", "a", "b", "密度"}));
    EXPECT_TRUE(w.edtTargetProperty->text().isEmpty());
}

}  // namespace
}  // namespace matfit::test
