// Damaged and unusual data files through the real window: the main load, the fit, both
// charts and the export, then the legacy load of the same file. Each file gives its
// message and consistent flags, and the window stays usable: afterwards the example
// data set loads, fits, draws and exports as usual.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/gbk_text.h"
#include "window_fixture.h"

// Readable failure messages for window text.
void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace matfit::test {
namespace {

using namespace std::string_literals;

/// What the commands after the main load do with the file's data.
enum class FitEnd {
    NotLoaded,        ///< the load failed: every command asks for data or a fit first
    Fitted,           ///< fit, both charts and the export work
    FitFailed,        ///< "拟合失败": no fit, the charts and the export refuse
    ExtractionError,  ///< the error box shows `errorBox`; the log gets no fit line
};

struct BadInput {
    const char* name = "";
    std::string bytes{};
    QString fileName = QStringLiteral("data.csv");  ///< may lie in folders, created as needed
    /// The reader's line on the error channel; "{path}" stands for the file's path.
    QString diagnostic{};
    /// The log after the main load.
    QStringList loadLog{};
    /// Grid rows expected after the load, by row number.
    std::vector<std::pair<int, QStringList>> gridRows{};
    QString fitStartColumn = QStringLiteral("1");
    FitEnd fitEnd = FitEnd::Fitted;
    QString errorBox{};
    /// The line after "拟合失败" that says why.
    QString fitFailure{};
    /// False when all true values are equal: the scatter chart has no fit line then.
    bool scatterFitLine = true;
    /// False when every relative residual is 0: the residual chart reports that it has
    /// nothing to bin instead of drawing.
    bool residualsBinned = true;
    /// The whole log after the legacy load, which starts by clearing it.
    QStringList legacyLog{};
};

/// Test names carry the case's name; the bytes would only clutter the output.
void PrintTo(const BadInput& input, std::ostream* out) { *out << input.name; }

// The rows of a small data set with two features (SiO2, Al2O3) and the density.
const std::string kFirstRow = "70,1,2.31\n";
const std::string kOtherRows = "65.5,2,2.4\n60,3.5,2.2\n72,1,2.35\n68,2.5,2.38\n66,1.5,2.36\n";
const std::string kGlassRows = kFirstRow + kOtherRows;

const QStringList kGlassLegacyHeader{"CSV表头解析成功：", "  氧化物列表：SiO2, Al2O3", "  性能指标：密度"};

QStringList legacyLoaded(int recipes) {
    return {"成功读取 " + QString::number(recipes) + " 组配方数据", "数据已显示到表格，可进行岭回归拟合"};
}

std::vector<BadInput> badInputs() {
    const std::string header = toGbk(QStringLiteral("SiO2,Al2O3,密度\n"));
    const QString loaded6 = QStringLiteral("数据已成功加载到网格！共6行数据，2个特征");
    const QString kNoDataRows = QStringLiteral("原因：文件只有表头，没有一行以两个数字开头的数据");
    const QString kRaggedLine3 = QStringLiteral("文件第3行只有1列（第一行有2列，均不计最后的性质值）：第3列不是数字，或该行到此结束");
    std::vector<BadInput> cases;

    cases.push_back({.name = "EmptyFile",
                     .bytes = "",
                     .diagnostic = "[错误] CSV文件为空：{path}",
                     .loadLog = {"加载失败", "原因：文件是空的"},
                     .fitEnd = FitEnd::NotLoaded,
                     .legacyLog = {"错误：CSV文件为空"}});

    cases.push_back({.name = "HeaderOnly",
                     .bytes = header,
                     .diagnostic = "[错误] CSV文件中无有效数据：{path}",
                     .loadLog = {"加载失败", kNoDataRows},
                     .fitEnd = FitEnd::NotLoaded,
                     .legacyLog = kGlassLegacyHeader + QStringList{"错误：CSV文件无有效数据行"}});

    cases.push_back({.name = "OneColumnHeader",
                     .bytes = toGbk(QStringLiteral("密度\n2.31\n2.4\n")),
                     .diagnostic = "[错误] CSV表头列数不足（至少2列）：1",
                     .loadLog = {"加载失败", "原因：表头只有一列，至少要有一个特征列和最后的性质列"},
                     .fitEnd = FitEnd::NotLoaded,
                     .legacyLog = QStringList{"CSV表头解析成功：", "  氧化物列表：", "  性能指标：密度"} + legacyLoaded(2)});

    // 0x81 starts a two-byte character: cut off by the comma or the line end, or followed
    // by a byte that cannot end one.
    cases.push_back({.name = "InvalidGbkInTheHeader",
                     .bytes = "SiO2\x81,Al\x81!O3,\xC3\xDC\xB6\xC8\x81\n" + kGlassRows,
                     .loadLog = {loaded6},
                     .gridRows = {{0, {"序号", "SiO2\uFFFD", "Al\uFFFD!O3", "密度\uFFFD"}}},
                     .legacyLog = QStringList{"CSV表头解析成功：", "  氧化物列表：SiO2\uFFFD, Al\uFFFD!O3",
                                              "  性能指标：密度\uFFFD"} +
                                  legacyLoaded(6)});

    cases.push_back({.name = "NulBytes",
                     .bytes = header + "70,1,2.31\0\n\0\0\0\n"s + kOtherRows,
                     .loadLog = {loaded6},
                     .gridRows = {{1, {"1", "70", "1", "2.31"}}},
                     .legacyLog = kGlassLegacyHeader + QStringList{"警告：第2行性能值不是数值，跳过",
                                                                   "警告：第3行列数不匹配，跳过"} +
                                  legacyLoaded(5)});

    // The empty name vanishes with its commas: three values per row under two names.
    cases.push_back({.name = "HeaderWithAnEmptyName",
                     .bytes = toGbk(QStringLiteral("SiO2,,密度\n")) + kGlassRows,
                     .diagnostic = "[错误] CSV文件第2行有3个数值，而表头只有2列：{path}",
                     .loadLog = {"加载失败", "原因：文件第2行有3个数值，而表头只有2列，多出的数值没有列名：请在表头补上列名，或删去多余的数值"},
                     .fitEnd = FitEnd::NotLoaded,
                     // The legacy reader keeps the empty name.
                     .legacyLog = QStringList{"CSV表头解析成功：", "  氧化物列表：SiO2, ", "  性能指标：密度"} + legacyLoaded(6)});

    cases.push_back({.name = "CarriageReturnLineEnds",
                     .bytes = toGbk(QStringLiteral("SiO2,Al2O3,密度\r70,1,2.31\r65.5,2,2.4\r")),
                     .diagnostic = "[错误] CSV文件中无有效数据：{path}",
                     .loadLog = {"加载失败", kNoDataRows},
                     .fitEnd = FitEnd::NotLoaded,
                     // The whole file is the header; the log shows its CRs as line breaks.
                     .legacyLog = {"CSV表头解析成功：", "  氧化物列表：SiO2, Al2O3, 密度", "70, 1, 2.31", "65.5, 2",
                                   "  性能指标：2.4", "错误：CSV文件无有效数据行"}});

    // The mark stays part of the first name; its bytes read as GBK like any other, the
    // last one together with the "S" after it.
    cases.push_back({.name = "Utf8ByteOrderMark",
                     .bytes = "\xEF\xBB\xBF" + header + kGlassRows,
                     .loadLog = {loaded6},
                     .gridRows = {{0, {"序号", "SiO2", "Al2O3", "密度"}}},  // the mark is dropped
                     .legacyLog = QStringList{"CSV表头解析成功：", "  氧化物列表：锘縎iO2, Al2O3", "  性能指标：密度"} +
                                  legacyLoaded(6)});

    cases.push_back({.name = "OneMegabyteLine",
                     .bytes = header + kFirstRow + std::string(1 << 20, 'x') + "\n" + kOtherRows,
                     .loadLog = {loaded6},
                     .legacyLog = kGlassLegacyHeader + QStringList{"警告：第3行列数不匹配，跳过"} + legacyLoaded(6)});

    {
        constexpr int kColumns = 5000;
        std::string wide;
        QStringList names;
        for (int column = 1; column < kColumns; ++column) {
            names << "c" + QString::number(column);
            wide += names.back().toStdString() + ",";
        }
        wide += "p\n";
        for (int row = 0; row < 6; ++row) {
            for (int column = 1; column <= kColumns; ++column) wide += std::to_string((row * 7 + column * 3) % 11) + ",";
            wide.back() = '\n';
        }
        cases.push_back({.name = "FiveThousandColumns",
                         .bytes = std::move(wide),
                         .loadLog = {"数据已成功加载到网格！共6行数据，4999个特征"},
                         .gridRows = {{0, QStringList{"序号"} + names + QStringList{"p"}}},
                         .legacyLog = QStringList{"CSV表头解析成功：", "  氧化物列表：" + names.join(", "), "  性能指标：p"} +
                                      legacyLoaded(6)});
    }

    cases.push_back({.name = "RaggedRows",
                     .bytes = header + "70,1,2.31\n65.5,2\n60,3.5,2.2,7\n72,1,2.35\n",
                     .loadLog = {QStringLiteral("数据已成功加载到网格！共4行数据，2个特征"), "注意：" + kRaggedLine3},
                     .gridRows = {{2, {"2", "65.5", "", "2"}}, {3, {"3", "60", "3.5", "7"}}},
                     .fitEnd = FitEnd::ExtractionError,
                     .errorBox = "原始数据行数列数不一致（第一行有2列，当前行有1列）\n" + kRaggedLine3,
                     .legacyLog = kGlassLegacyHeader + QStringList{"警告：第3行列数不匹配，跳过",
                                                                   "警告：第4行列数不匹配，跳过"} +
                                  legacyLoaded(2)});

    cases.push_back({.name = "NanInfAndOutOfRangeValues",
                     .bytes = header + kFirstRow + "nan,2,2.4\n65,inf,2.1\n60,3,1e999\n" + kOtherRows,
                     .loadLog = {QStringLiteral("数据已成功加载到网格！共9行数据，2个特征"),
                                 QStringLiteral("注意：文件第3行第1列的值不是有限数（nan）")},
                     .gridRows = {{2, {"2", "", "2", "2.4"}}, {3, {"3", "65", "INF", "2.1"}}, {4, {"4", "60", "3", "INF"}}},
                     .fitEnd = FitEnd::FitFailed,
                     .fitFailure = QStringLiteral("原因：文件第3行第1列的值不是有限数（nan）"),
                     .legacyLog = kGlassLegacyHeader + QStringList{"警告：第3行第1列不是数值，跳过",
                                                                   "警告：第4行第2列不是数值，跳过",
                                                                   "警告：第5行性能值不是数值，跳过"} +
                                  legacyLoaded(6)});

    cases.push_back({.name = "NegativeAndZeroProperties",
                     .bytes = header + "70,1,-2.31\n65.5,2,0\n60,3.5,-1\n72,1,0\n68,2.5,3\n66,1.5,-0.5\n",
                     .loadLog = {loaded6},
                     .gridRows = {{1, {"1", "70", "1", "-2.31"}}, {2, {"2", "65.5", "2", "0"}}},
                     .legacyLog = kGlassLegacyHeader + legacyLoaded(6)});

    cases.push_back({.name = "AllEqualProperty",
                     .bytes = header + "70,1,2.3\n65.5,2,2.3\n60,3.5,2.3\n72,1,2.3\n68,2.5,2.3\n66,1.5,2.3\n",
                     .loadLog = {loaded6},
                     .scatterFitLine = false,
                     .residualsBinned = false,
                     .legacyLog = kGlassLegacyHeader + legacyLoaded(6)});

    cases.push_back({.name = "PathWithChineseCharactersAndSpaces",
                     .bytes = header + kGlassRows,
                     .fileName = QStringLiteral("玻璃 数据/配方 数据 1.csv"),
                     .loadLog = {loaded6},
                     .legacyLog = kGlassLegacyHeader + legacyLoaded(6)});
    return cases;
}

class BadInputFile : public WindowTest, public ::testing::WithParamInterface<BadInput> {
protected:
    /// Writes `bytes` unchanged under `name` in the scratch folder; returns its full path.
    QString writeBytes(const QString& name, const std::string& bytes) const {
        const QString path = inScratch(name);
        EXPECT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        file.write(bytes.data(), static_cast<qint64>(bytes.size()));
        return QDir::toNativeSeparators(path);
    }

    /// Runs the legacy load (its button stays hidden) with `path` chosen in the dialog.
    void loadRecipes(const QString& path) {
        OpenFileChooser fixtureChooser = setOpenFileChooser([path](QWidget*, const OpenDialog&) { return path; });
        form->btnLoadDataClick();
        setOpenFileChooser(std::move(fixtureChooser));
    }

    /// Clicks `button` and returns the log lines it added.
    QStringList linesOfClick(QAbstractButton* button) {
        const qsizetype before = logLines().size();
        button->click();
        return logLines().mid(before);
    }

    /// Loads a copy of the example data set, fits it and uses every command on it.
    void expectTheExampleDataSetStillWorks() {
        const QString example = inScratch(QStringLiteral("example.csv"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(MATFIT_EXAMPLE_CSV), example));
        form->btnClearLog->click();
        loadFile(example);
        EXPECT_EQ(logLines(), QStringList{"数据已成功加载到网格！共200行数据，12个特征"});
        fitFrom("1");
        EXPECT_TRUE(form->fitted);
        form->btnDrawScatter->click();
        form->btnDrawPareto->click();
        EXPECT_TRUE(form->scatterDrawn);
        EXPECT_TRUE(form->residualChartDrawn);
        EXPECT_TRUE(linesOfClick(form->btnExportMD).value(0).startsWith(QStringLiteral("模型已保存:")));
        loadRecipes(example);
        EXPECT_EQ(logLines().value(logLines().size() - 1), QStringLiteral("数据已显示到表格，可进行岭回归拟合"));
    }

    QStringList errorLines;

private:
    ScopedDiagSink recordErrors{DiagSink{[this](DiagChannel channel, const std::string& line) {
                                             if (channel == DiagChannel::Error) errorLines << QString::fromStdString(line);
                                         },
                                         [](std::string_view bytes) { return fromGbk(bytes); }}};
};

TEST_P(BadInputFile, GivesItsMessageAndLeavesTheWindowUsable) {
    const BadInput& c = GetParam();
    TfrmMain& w = *form;
    const QString path = writeBytes(c.fileName, c.bytes);

    loadFile(path);
    EXPECT_EQ(logLines(), c.loadLog);
    if (!c.diagnostic.isEmpty()) {
        QString expected = c.diagnostic;
        EXPECT_TRUE(errorLines.contains(expected.replace(QStringLiteral("{path}"), path))) << errorLines.join('\n').toStdString();
    }
    EXPECT_EQ(w.dataLoaded, c.fitEnd != FitEnd::NotLoaded);
    for (const auto& [row, cells] : c.gridRows) EXPECT_EQ(gridRow(row), cells) << "grid row " << row;

    form->btnClearLog->click();
    fitFrom(c.fitStartColumn);
    const QStringList fitLines = logLines();
    const bool fitted = c.fitEnd == FitEnd::Fitted;
    EXPECT_EQ(w.fitted, fitted);
    switch (c.fitEnd) {
        case FitEnd::NotLoaded:
            EXPECT_EQ(fitLines, QStringList{"请加载待拟合的.csv格式文件，最后一列为待拟合的目标量!"});
            break;
        case FitEnd::Fitted:
            ASSERT_FALSE(fitLines.isEmpty());
            EXPECT_FALSE(fitLines.filter(QRegularExpression(QStringLiteral("^RMSE = "))).isEmpty())
                << fitLines.join('\n').toStdString();
            break;
        case FitEnd::FitFailed:
            EXPECT_EQ(fitLines.mid(fitLines.size() - 2), QStringList({"拟合失败", c.fitFailure}));
            break;
        case FitEnd::ExtractionError:
            EXPECT_TRUE(fitLines.isEmpty()) << fitLines.join('\n').toStdString();
            EXPECT_EQ(errorBoxes, QStringList{c.errorBox});
            break;
    }
    if (c.fitEnd != FitEnd::ExtractionError) {
        EXPECT_TRUE(errorBoxes.isEmpty()) << errorBoxes.join('\n').toStdString();
    }

    if (fitted) {
        const QStringList scatterLines = linesOfClick(w.btnDrawScatter);
        EXPECT_EQ(scatterLines.value(scatterLines.size() - 1),
                  c.scatterFitLine ? QStringLiteral("散点图绘制完成（含理想线+实际拟合线）！")
                                   : QStringLiteral("散点图绘制完成（含理想线）！"));
        EXPECT_TRUE(w.scatterDrawn);
        const QStringList residualLines = linesOfClick(w.btnDrawPareto);
        EXPECT_EQ(w.residualChartDrawn, c.residualsBinned);
        if (!c.residualsBinned) {
            EXPECT_EQ(messageBoxes, QStringList{"无有效相对残差数据！"});
            EXPECT_EQ(residualLines, QStringList{"分段统计失败！"});
        }
        const QString base = QDir::fromNativeSeparators(path);
        EXPECT_EQ(linesOfClick(w.btnExportMD),
                  QStringList({"模型已保存:" + path + "_模型.csv", "拟合残差已保存:" + path + "_拟合残差.csv",
                               "完整精度模型已保存:" + path + "_模型.json"}));
        EXPECT_TRUE(QFileInfo(base + QStringLiteral("_模型.csv")).isFile());
        EXPECT_TRUE(QFileInfo(base + QStringLiteral("_拟合残差.csv")).isFile());
    } else {
        EXPECT_EQ(linesOfClick(w.btnDrawScatter), QStringList{"未拟合"});
        EXPECT_EQ(linesOfClick(w.btnDrawPareto), QStringList{"未拟合"});
        EXPECT_EQ(linesOfClick(w.btnExportMD), QStringList{"请先拟合!"});
        EXPECT_FALSE(w.scatterDrawn);
        EXPECT_FALSE(w.residualChartDrawn);
    }

    loadRecipes(path);
    EXPECT_EQ(logLines(), c.legacyLog);

    expectTheExampleDataSetStillWorks();
}

INSTANTIATE_TEST_SUITE_P(Table, BadInputFile, ::testing::ValuesIn(badInputs()),
                         [](const ::testing::TestParamInfo<BadInput>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace matfit::test
