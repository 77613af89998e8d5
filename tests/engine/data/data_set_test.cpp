// Reading a data file into a DataSet, preparing its column ranges, and loads into a workspace.
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>

#include <gtest/gtest.h>

#include "engine/commands/load_command.h"
#include "engine/data/data_set.h"
#include "support/diag_capture.h"
#include "support/scratch_folder.h"

namespace matfit {
namespace {

/// `content` written to data.csv in `dir` and read back, its first line the header.
DataSet load(const test::ScratchFolder& dir, std::string_view content) {
    return readDataSet(dir.write("data.csv", content), DataFileReading{});
}

bool loaded(const DataSet& set) { return set.status == LoadStatus::Loaded; }

TEST(ReadDataSet, ReadsRowsOfLeadingNumbers) {
    struct Case {
        const char* name;
        const char* content;
        Matrix rows;
        std::vector<double> targets;
    };
    const Case cases[] = {
        {"plain LF", "a,b,y\n1,2,3\n4,5,6\n", {{1, 2}, {4, 5}}, {3, 6}},
        {"CR LF and no final line end", "a,b,y\r\n1,2,3\r\n4,5,6", {{1, 2}, {4, 5}}, {3, 6}},
        {"empty field shifts values left", "a,y\n1,,3\n", {{1}}, {3}},
        {"reading stops at a text field", "a,b,c,y\n1,2,x,4\n", {{1}}, {2}},
        {"single numbers and empty lines are skipped", "a,y\n5\n\n1,2\ntext\n", {{1}}, {2}},
        {"trailing characters in a field are ignored", "a,y\n12abc,7 \n", {{12}}, {7}},
        {"row longer than the header is kept whole", "a,y\n1,2,3\n", {{1, 2}}, {3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::ScratchFolder dir;
        test::DiagCapture diag;
        const DataSet set = load(dir, c.content);
        ASSERT_TRUE(loaded(set));
        EXPECT_EQ(set.rows, c.rows);
        EXPECT_EQ(set.targets, c.targets);
    }
}

TEST(ReadDataSet, LongLinesAreReadWhole) {
    // A line far longer than any fixed buffer must stay one row, header included.
    std::string header, row;
    for (int j = 0; j < 2000; ++j) {
        header += "feature_with_a_long_name_" + std::to_string(j) + ",";
        row += std::to_string(j + 1) + ".125,";
    }
    test::ScratchFolder dir;
    test::DiagCapture diag;
    const DataSet set = load(dir, header + "y\n" + row + "9\n" + row + "8\n");
    ASSERT_TRUE(loaded(set));
    EXPECT_EQ(set.featureNames.size(), 2000u);
    ASSERT_EQ(set.rows.size(), 2u);
    EXPECT_EQ(set.rows[0].size(), 2000u);
    EXPECT_EQ(set.rows[1].back(), 2000.125);
    EXPECT_EQ(set.targets, (std::vector<double>{9, 8}));
}

TEST(ReadDataSet, LargeFilesKeepEveryRowInFileOrder) {
    // Several read blocks, parsed in pieces: no row may be lost, doubled or moved.
    std::string content = "a,b,y\r\n";
    for (int i = 0; i < 120000; ++i) content += std::to_string(i) + ",0.5,-" + std::to_string(i) + ".25\r\n";
    test::ScratchFolder dir;
    test::DiagCapture diag;
    const DataSet set = load(dir, content);
    ASSERT_TRUE(loaded(set));
    ASSERT_EQ(set.rows.size(), 120000u);
    ASSERT_EQ(set.targets.size(), 120000u);
    for (int i = 0; i < 120000; ++i) {
        ASSERT_EQ(set.rows[i], (std::vector<double>{static_cast<double>(i), 0.5})) << i;
        ASSERT_EQ(set.targets[i], -i - 0.25) << i;
    }
}

/// `count` numbers joined by commas: "1.5,1.5,…".
std::string numbers(std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) text += i == 0 ? "1.5" : ",1.5";
    return text;
}

TEST(ReadDataSet, RowsFarLongerThanTheHeaderAreRefusedAtTheirLine) {
    // Under a header of h names a row may hold 2h + 16 numbers; the first row past that
    // ends the load, however long its line, and without reading the rest of it.
    const std::string megabytes(3 << 20, 'x');
    struct Case {
        const char* name;
        std::string content;
        int line;  // the refused row's file line; 0: the file loads
    };
    const Case cases[] = {
        {"20 numbers under 2 names", "a,y\n" + numbers(20) + "\n1,2\n", 0},
        {"21 numbers under 2 names", "a,y\n1,2\n" + numbers(21) + "\n", 3},
        {"a line of megabytes", "a,y\n1,2\n" + numbers(1 << 20) + "\n1,2\n", 3},
        {"the same without a line end", "a,y\n" + numbers(1 << 20), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::ScratchFolder dir;
        test::DiagCapture diag;
        const std::string path = dir.write("data.csv", c.content);
        const LoadStatus status = readDataSet(path, DataFileReading{}).status;
        if (c.line == 0) {
            EXPECT_EQ(status, LoadStatus::Loaded);
            continue;
        }
        EXPECT_EQ(status, LoadStatus::RowTooLong);
        EXPECT_TRUE(diag.hasError("[错误] CSV文件第" + std::to_string(c.line) + "行的数值多于20个（表头只有2列）：" + path))
            << (diag.error.empty() ? "" : diag.error.back());
    }
}

TEST(ReadDataSet, TheRestOfALongLineIsIgnoredOnceItsNumbersHaveEnded) {
    // Lines of megabytes whose numbers end early are rows like any other.
    std::string remark;
    for (int i = 0; i < 300000; ++i) remark += "remark,";
    const std::string text(3 << 20, 'x');
    test::ScratchFolder dir;
    test::DiagCapture diag;
    const DataSet set = load(dir, "a,b,y\n1,2,x," + remark + "\n3,4,5," + text + "\n6,7,8\n");
    ASSERT_TRUE(loaded(set));
    EXPECT_EQ(set.rows, (Matrix{{1}, {3, 4}, {6, 7}}));
    EXPECT_EQ(set.targets, (std::vector<double>{2, 5, 8}));
    EXPECT_EQ(set.lines.lineOf(0), 2u);
    EXPECT_EQ(set.lines.lineOf(2), 4u);
}

TEST(ReadDataSet, AHeaderWithANulByteIsRefused) {
    using namespace std::string_literals;
    // UTF-16 text has a NUL in every other byte of its ASCII names; a long header is
    // refused before the rest of it is read.
    const std::string cases[] = {"a\0b,y\n1,2\n"s, "a\0,\0y\0\n\0"s, "a\0"s + std::string(3 << 20, 'b') + ",y\n1,2\n"};
    for (const std::string& content : cases) {
        test::ScratchFolder dir;
        test::DiagCapture diag;
        const std::string path = dir.write("data.csv", content);
        const DataSet set = readDataSet(path, DataFileReading{});
        EXPECT_EQ(set.status, LoadStatus::NotText);
        EXPECT_TRUE(diag.hasError("[错误] CSV表头含有空字节（NUL），不是文本：" + path));
        EXPECT_TRUE(set.featureNames.empty());
        EXPECT_TRUE(set.rows.empty());
    }
}

TEST(ReadDataSet, HeaderNamesAreTrimmedOfSpacesAndTabsOnly) {
    test::ScratchFolder dir;
    test::DiagCapture diag;
    const DataSet set = load(dir, "\xEF\xBB\xBF" "SiO2 , \tNa 2O\t,,  density \r\n1,2,3\n");
    ASSERT_TRUE(loaded(set));
    // The byte-order mark before the first name is no part of it.
    EXPECT_EQ(set.featureNames, (std::vector<std::string>{"SiO2", "Na 2O"}));
    EXPECT_EQ(set.propertyName, "density");
    EXPECT_EQ(diag.output[0], "[提示] 解析CSV表头完成：");
    EXPECT_EQ(diag.output[1], "  特征名：SiO2 Na 2O ");
    EXPECT_EQ(diag.output[2], "  性质名：density");
}

TEST(ReadDataSet, AWideHeaderListsTheFirstFortyNamesAndCountsTheRest) {
    test::ScratchFolder dir;
    test::DiagCapture diag;
    std::string header, row, listed;
    for (int j = 1; j <= 45; ++j) {
        header.append("c").append(std::to_string(j)).append(",");
        row += "1,";
        if (j <= 40) listed.append("c").append(std::to_string(j)).append(" ");
    }
    const DataSet set = load(dir, header + "y\n" + row + "2\n");
    ASSERT_TRUE(loaded(set));
    EXPECT_EQ(set.featureNames.size(), 45u);
    EXPECT_EQ(diag.output[1], "  特征名：" + listed + "……另有5个特征（略）");
}

TEST(ReadDataSet, PropertyNameOfOnlySpacesIsEmpty) {
    test::ScratchFolder dir;
    test::DiagCapture diag;
    const DataSet set = load(dir, "a,   \n1,2\n");
    ASSERT_TRUE(loaded(set));
    EXPECT_EQ(set.propertyName, "");
}

TEST(ReadDataSet, FailuresNameTheirCause) {
    struct Case {
        const char* name;
        const char* content;
        LoadStatus status;
        const char* error;  // the path follows where the message ends with '：'
        bool withPath;
    };
    const Case cases[] = {
        {"empty file", "", LoadStatus::Empty, "[错误] CSV文件为空：", true},
        {"header only", "a,b,y\n", LoadStatus::NoData, "[错误] CSV文件中无有效数据：", true},
        {"no row with two numbers", "a,y\n1\nx,2\n", LoadStatus::NoData, "[错误] CSV文件中无有效数据：", true},
        {"one header name", "density\n1,2\n", LoadStatus::TooFewColumns, "[错误] CSV表头列数不足（至少2列）：1", false},
        {"empty first line", "\n1,2\n", LoadStatus::TooFewColumns, "[错误] CSV表头列数不足（至少2列）：0", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::ScratchFolder dir;
        test::DiagCapture diag;
        const DataSet set = load(dir, c.content);
        EXPECT_EQ(set.status, c.status);
        EXPECT_TRUE(set.rows.empty());
        const std::string expected = c.withPath ? c.error + dir.file("data.csv") : c.error;
        EXPECT_TRUE(diag.hasError(expected)) << expected;
    }
}

TEST(ReadDataSet, MissingFileFailsInTheHeaderPass) {
    test::DiagCapture diag;
    const DataSet set = readDataSet("/nonexistent/data.csv", DataFileReading{});
    EXPECT_EQ(set.status, LoadStatus::Unreadable);
    EXPECT_TRUE(set.rows.empty());
    EXPECT_TRUE(set.targets.empty());
    EXPECT_TRUE(diag.hasError("[错误] 无法打开CSV文件解析表头：/nonexistent/data.csv"));
}

TEST(LoadIntoWorkspace, FailedLoadKeepsThePreviousDataSetWithItsNames) {
    test::ScratchFolder dir;
    test::DiagCapture diag;
    Workspace workspace;
    ASSERT_TRUE(loadDataFile(workspace, dir.write("data.csv", "a,b,y\n1,2,3\n4,5,6\n")).ok());
    const std::shared_ptr<const DataSet> first = workspace.data;
    for (const char* failing : {"p,q\n", ""}) {  // no data; not even a header
        SCOPED_TRACE(failing);
        EXPECT_FALSE(loadDataFile(workspace, dir.write("data.csv", failing)).ok());
        ASSERT_EQ(workspace.data, first);
        EXPECT_EQ(workspace.data->featureNames, (std::vector<std::string>{"a", "b"}));
        EXPECT_EQ(workspace.data->propertyName, "y");
        EXPECT_EQ(workspace.data->rows, (Matrix{{1, 2}, {4, 5}}));
        EXPECT_EQ(workspace.data->columnMin, (std::vector<double>{1, 2}));
    }
}

TEST(LoadIntoWorkspace, SecondLoadReplacesDataNamesAndRanges) {
    test::ScratchFolder dir;
    test::DiagCapture diag;
    Workspace workspace;
    ASSERT_TRUE(loadDataFile(workspace, dir.write("data.csv", "a,b,y\n1,2,3\n4,5,6\n")).ok());
    ASSERT_TRUE(loadDataFile(workspace, dir.write("data.csv", "c,y\n7,8\n")).ok());
    EXPECT_EQ(workspace.data->featureNames, std::vector<std::string>{"c"});
    EXPECT_EQ(workspace.data->rows, (Matrix{{7}}));
    EXPECT_EQ(workspace.data->columnMin, std::vector<double>{7});
    EXPECT_EQ(workspace.data->columnMax, std::vector<double>{7});
    EXPECT_EQ(workspace.rows().size(), 1u);
}

TEST(LoadIntoWorkspace, LoadsIntoTheSameWorkspaceLeaveNothingOfEarlierData) {
    // The window loads into the same workspace again and again.
    struct Step {
        const char* content;
        bool ok;
        Matrix rows;
        std::vector<double> targets;
    };
    const Step steps[] = {
        {"a,b,y\n1,2,3\n4,5,6\n", true, {{1, 2}, {4, 5}}, {3, 6}},
        {"c,y\n7,8\n", true, {{7}}, {8}},
        {"a,b,c,y\n1,2,3,4\n5,6,7,8\n9,10,11,12\n", true, {{1, 2, 3}, {5, 6, 7}, {9, 10, 11}}, {4, 8, 12}},
        {"p,q\n", false, {{1, 2, 3}, {5, 6, 7}, {9, 10, 11}}, {4, 8, 12}},  // a failure keeps what was loaded
        {"a,y\n1,2\n3,4,5\n", true, {{1}, {3, 4}}, {2, 5}},
    };
    test::ScratchFolder dir;
    test::DiagCapture diag;
    Workspace workspace;
    workspace.featureRows = std::make_shared<const Matrix>(Matrix{{9, 9, 9, 9}});
    workspace.targetValues = std::make_shared<const std::vector<double>>(std::vector<double>{9});
    for (const Step& step : steps) {
        SCOPED_TRACE(step.content);
        EXPECT_EQ(loadDataFile(workspace, dir.write("data.csv", step.content)).ok(), step.ok);
        EXPECT_EQ(workspace.rows(), step.rows);
        EXPECT_EQ(workspace.targets(), step.targets);
        if (step.ok) {
            EXPECT_EQ(workspace.data->rows, step.rows);
            EXPECT_EQ(workspace.data->targets, step.targets);
        }
    }
}

TEST(FeatureRanges, RowBlocksKeepWhatOneWalkOverTheRowsKeeps) {
    // Enough rows to be split over threads, in a count no thread count divides evenly.
    constexpr std::size_t kRows = 70001;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    Matrix rows(kRows, std::vector<double>{1.0, 5.0, 2e20, -3e20, 0.0, 7.0});
    for (std::size_t r = 0; r < kRows; ++r) rows[r][5] = static_cast<double>((r * 7919) % 1000) - 500.0;
    rows[40000][0] = nan;       // never taken
    rows[3][1] = -0.0;          // a minimum tied with the later 0.0: the first stays
    rows[65000][1] = 0.0;
    rows[69999][1] = -0.0;
    rows[17][4] = -0.0;         // ties of 0 and -0 in both directions
    rows[50001][4] = 0.0;
    rows[12].resize(2);          // short rows give nothing to the columns they lack
    rows[kRows - 1].resize(1);
    // What one walk over the rows in order keeps, starting from ±1e20 as the ranges do.
    std::vector<double> least(6, 1e20);
    std::vector<double> largest(6, -1e20);
    for (const auto& row : rows) {
        for (std::size_t j = 0; j < row.size(); ++j) {
            if (row[j] < least[j]) least[j] = row[j];
            if (row[j] > largest[j]) largest[j] = row[j];
        }
    }
    const FeatureRanges ranges = featureRanges(rows);
    ASSERT_EQ(ranges.min.size(), 6u);
    for (std::size_t j = 0; j < 6; ++j) {
        EXPECT_EQ(std::bit_cast<std::uint64_t>(ranges.min[j]), std::bit_cast<std::uint64_t>(least[j])) << "column " << j;
        EXPECT_EQ(std::bit_cast<std::uint64_t>(ranges.max[j]), std::bit_cast<std::uint64_t>(largest[j])) << "column " << j;
    }
    // A column of values beyond ±1e20 keeps the starting bounds; -0 was first in column 1.
    EXPECT_EQ(ranges.min[2], 1e20);
    EXPECT_EQ(ranges.max[3], -1e20);
    EXPECT_TRUE(std::signbit(ranges.min[1]));
    EXPECT_EQ(ranges.min[5], -500.0);
}

TEST(ReadDataSet, SaysWhetherEveryValueIsFinite) {
    struct Case {
        const char* content;
        bool allFinite;
    };
    const Case cases[] = {
        {"a,y\n1,2\n3.5,-4e3\n", true},
        {"a,y\n1,2\n3,inf\n", false},    // the property
        {"a,y\nnan,2\n3,4\n", false},    // a feature
        {"a,y\n1,1e400\n", false},        // beyond the range of a double
        {"a,y\n1,2\ntext,inf\n", true},  // a line that is no sample holds no value
    };
    for (const Case& c : cases) {
        test::ScratchFolder dir;
        const DataSet set = load(dir, c.content);
        ASSERT_TRUE(loaded(set)) << c.content;
        EXPECT_EQ(set.allValuesFinite, c.allFinite) << c.content;
    }
}

TEST(ReadDataSet, WithoutHeaderNamesAreGeneratedAndTheFirstLineIsData) {
    test::ScratchFolder dir;
    test::DiagCapture diag;
    const DataSet set = readDataSet(dir.write("d.csv", "1,2,3\n4,5,6\n"), DataFileReading{false, {}});
    ASSERT_TRUE(loaded(set));
    EXPECT_EQ(set.featureNames, (std::vector<std::string>{"\xcc\xd8\xd5\xf7" "1", "\xcc\xd8\xd5\xf7" "2"}));
    EXPECT_EQ(set.propertyName, "\xd0\xd4\xd6\xca");
    EXPECT_EQ(set.rows, (Matrix{{1, 2}, {4, 5}}));
}

TEST(PrepareDataSet, CoversEveryRawColumnAndWarnsOnConstantOnes) {
    test::ScratchFolder dir;
    test::DiagCapture diag;
    DataSet read = load(dir, "a,b,c,y\n1,5,-2,0\n3,5,7,0\n");
    ASSERT_TRUE(loaded(read));
    const std::shared_ptr<const DataSet> set = prepareDataSet(std::move(read));
    EXPECT_EQ(set->columnMin, (std::vector<double>{1, 5, -2}));
    EXPECT_EQ(set->columnMax, (std::vector<double>{3, 5, 7}));
    EXPECT_EQ(set->rows, (Matrix{{1, 5, -2}, {3, 5, 7}}));
    EXPECT_EQ(diag.error, std::vector<std::string>{"[警告] 特征[b]所有值相同：5"});
    const std::vector<std::string> tail(diag.output.end() - 6, diag.output.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"[提示] 特征最小/最大值计算完成：", "  a：最小值=1，最大值=3",
                                              "  b：最小值=5，最大值=5", "  c：最小值=-2，最大值=7",
                                              "[提示] 成功加载CSV数据：样本数=2，特征数=3", "[提示] 文本编码：GBK"}));
}

/// A data set of `rows` (targets 0) under the feature names `names`, with its ranges.
std::shared_ptr<const DataSet> prepared(std::vector<std::string> names, Matrix rows) {
    DataSet set;
    set.status = LoadStatus::Loaded;
    set.featureNames = std::move(names);
    set.targets.assign(rows.size(), 0.0);
    set.rows = std::move(rows);
    return prepareDataSet(std::move(set));
}

TEST(PrepareDataSet, ShortRowsAndMissingNamesAreTolerated) {
    test::DiagCapture diag;
    const std::shared_ptr<const DataSet> set = prepared({"a"}, Matrix{{1, 2, 3}, {4}, {0, 9}});
    EXPECT_EQ(set->columnMin, (std::vector<double>{0, 2, 3}));
    EXPECT_EQ(set->columnMax, (std::vector<double>{4, 9, 3}));
    EXPECT_EQ(diag.error, std::vector<std::string>{"[警告] 特征[]所有值相同：3"});

    // A first row without features has no ranges.
    const std::shared_ptr<const DataSet> none = prepared({}, Matrix{{}});
    EXPECT_TRUE(none->columnMin.empty());
    EXPECT_TRUE(none->columnMax.empty());
    EXPECT_TRUE(diag.hasError("[错误] 特征矩阵为空，无法计算最小/最大值"));
}

TEST(PrepareDataSet, WideDataListTheFirstFortyColumnsAndCountTheRest) {
    test::DiagCapture diag;
    std::vector<std::string> names;
    for (int j = 1; j <= 45; ++j) names.push_back(std::string("c").append(std::to_string(j)));
    const std::shared_ptr<const DataSet> set = prepared(names, Matrix(2, std::vector<double>(45, 7.0)));
    ASSERT_EQ(diag.error.size(), 41u);
    EXPECT_EQ(diag.error[39], "[警告] 特征[c40]所有值相同：7");
    EXPECT_EQ(diag.error.back(), "[警告] ……另有5个特征所有值相同（略）");
    // The ranges' lines, then the data set's.
    ASSERT_EQ(diag.output.size(), 44u);
    EXPECT_EQ(diag.output.front(), "[提示] 特征最小/最大值计算完成：");
    EXPECT_EQ(diag.output[40], "  c40：最小值=7，最大值=7");
    EXPECT_EQ(diag.output[41], "  ……另有5个特征（略）");
    EXPECT_EQ(diag.output[42], "[提示] 成功加载CSV数据：样本数=2，特征数=45");
    EXPECT_EQ(set->columnMin.size(), 45u);
}

}  // namespace
}  // namespace matfit
