#include <stdexcept>

#include <gtest/gtest.h>

#include "engine/model/ridge_reg.h"
#include "support/diag_capture.h"
#include "support/scratch_folder.h"

namespace matfit {
namespace {

struct Loaded {
    bool ok = false;
    Matrix rows;
    std::vector<double> targets;
};

Loaded load(RidgeReg& model, const test::ScratchFolder& dir, std::string_view content) {
    Loaded result;
    result.ok = model.loadCsv(dir.write("data.csv", content), result.rows, result.targets, true);
    return result;
}

TEST(LoadCsv, ReadsRowsOfLeadingNumbers) {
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
        RidgeReg model;
        const Loaded loaded = load(model, dir, c.content);
        ASSERT_TRUE(loaded.ok);
        EXPECT_EQ(loaded.rows, c.rows);
        EXPECT_EQ(loaded.targets, c.targets);
        EXPECT_EQ(model.X_data, c.rows);
        EXPECT_EQ(model.y_true, c.targets);
        EXPECT_EQ(model.n_samples, static_cast<int>(c.rows.size()));
    }
}

TEST(LoadCsv, LongLinesAreReadWhole) {
    // A line far longer than any fixed buffer must stay one row, header included.
    std::string header, row;
    for (int j = 0; j < 2000; ++j) {
        header += "feature_with_a_long_name_" + std::to_string(j) + ",";
        row += std::to_string(j + 1) + ".125,";
    }
    test::ScratchFolder dir;
    test::DiagCapture diag;
    RidgeReg model;
    const Loaded loaded = load(model, dir, header + "y\n" + row + "9\n" + row + "8\n");
    ASSERT_TRUE(loaded.ok);
    EXPECT_EQ(model.feature_names.size(), 2000u);
    ASSERT_EQ(loaded.rows.size(), 2u);
    EXPECT_EQ(loaded.rows[0].size(), 2000u);
    EXPECT_EQ(loaded.rows[1].back(), 2000.125);
    EXPECT_EQ(loaded.targets, (std::vector<double>{9, 8}));
}

TEST(LoadCsv, LargeFilesKeepEveryRowInFileOrder) {
    // Several read blocks, parsed in pieces: no row may be lost, doubled or moved.
    std::string content = "a,b,y\r\n";
    for (int i = 0; i < 120000; ++i) content += std::to_string(i) + ",0.5,-" + std::to_string(i) + ".25\r\n";
    test::ScratchFolder dir;
    test::DiagCapture diag;
    RidgeReg model;
    const Loaded loaded = load(model, dir, content);
    ASSERT_TRUE(loaded.ok);
    ASSERT_EQ(loaded.rows.size(), 120000u);
    for (int i = 0; i < 120000; ++i) {
        ASSERT_EQ(loaded.rows[i], (std::vector<double>{static_cast<double>(i), 0.5})) << i;
        ASSERT_EQ(loaded.targets[i], -i - 0.25) << i;
    }
}

/// `count` numbers joined by commas: "1.5,1.5,…".
std::string numbers(std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) text += i == 0 ? "1.5" : ",1.5";
    return text;
}

TEST(LoadCsv, RowsFarLongerThanTheHeaderAreRefusedAtTheirLine) {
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
        RidgeReg model;
        Matrix rows;
        std::vector<double> targets;
        const std::string path = dir.write("data.csv", c.content);
        const LoadStatus status = model.readDataFile(path, rows, targets, true);
        if (c.line == 0) {
            EXPECT_EQ(status, LoadStatus::Loaded);
            continue;
        }
        EXPECT_EQ(status, LoadStatus::RowTooLong);
        EXPECT_TRUE(diag.hasError("[错误] CSV文件第" + std::to_string(c.line) + "行的数值多于20个（表头只有2列）：" + path))
            << (diag.error.empty() ? "" : diag.error.back());
    }
}

TEST(LoadCsv, TheRestOfALongLineIsIgnoredOnceItsNumbersHaveEnded) {
    // Lines of megabytes whose numbers end early are rows like any other.
    std::string remark;
    for (int i = 0; i < 300000; ++i) remark += "remark,";
    const std::string text(3 << 20, 'x');
    test::ScratchFolder dir;
    test::DiagCapture diag;
    RidgeReg model;
    const Loaded loaded = load(model, dir, "a,b,y\n1,2,x," + remark + "\n3,4,5," + text + "\n6,7,8\n");
    ASSERT_TRUE(loaded.ok);
    EXPECT_EQ(loaded.rows, (Matrix{{1}, {3, 4}, {6, 7}}));
    EXPECT_EQ(loaded.targets, (std::vector<double>{2, 5, 8}));
    EXPECT_EQ(model.sample_lines.lineOf(0), 2u);
    EXPECT_EQ(model.sample_lines.lineOf(2), 4u);
}

TEST(LoadCsv, AHeaderWithANulByteIsRefused) {
    using namespace std::string_literals;
    // UTF-16 text has a NUL in every other byte of its ASCII names; a long header is
    // refused before the rest of it is read.
    const std::string cases[] = {"a\0b,y\n1,2\n"s, "a\0,\0y\0\n\0"s, "a\0"s + std::string(3 << 20, 'b') + ",y\n1,2\n"};
    for (const std::string& content : cases) {
        test::ScratchFolder dir;
        test::DiagCapture diag;
        RidgeReg model;
        Matrix rows;
        std::vector<double> targets;
        const std::string path = dir.write("data.csv", content);
        EXPECT_EQ(model.readDataFile(path, rows, targets, true), LoadStatus::NotText);
        EXPECT_TRUE(diag.hasError("[错误] CSV表头含有空字节（NUL），不是文本：" + path));
        EXPECT_TRUE(model.feature_names.empty());
    }
}

TEST(LoadCsv, HeaderNamesAreTrimmedOfSpacesAndTabsOnly) {
    test::ScratchFolder dir;
    test::DiagCapture diag;
    RidgeReg model;
    ASSERT_TRUE(load(model, dir, "\xEF\xBB\xBF" "SiO2 , \tNa 2O\t,,  density \r\n1,2,3\n").ok);
    EXPECT_EQ(model.feature_names, (std::vector<std::string>{"\xEF\xBB\xBF" "SiO2", "Na 2O"}));
    EXPECT_EQ(model.property_name, "density");
    EXPECT_EQ(diag.output[0], "[提示] 解析CSV表头完成：");
    EXPECT_EQ(diag.output[1], "  特征名：\xEF\xBB\xBF" "SiO2 Na 2O ");
    EXPECT_EQ(diag.output[2], "  性质名：density");
}

TEST(LoadCsv, AWideHeaderListsTheFirstFortyNamesAndCountsTheRest) {
    test::ScratchFolder dir;
    test::DiagCapture diag;
    RidgeReg model;
    std::string header, row, listed;
    for (int j = 1; j <= 45; ++j) {
        header.append("c").append(std::to_string(j)).append(",");
        row += "1,";
        if (j <= 40) listed.append("c").append(std::to_string(j)).append(" ");
    }
    ASSERT_TRUE(load(model, dir, header + "y\n" + row + "2\n").ok);
    EXPECT_EQ(model.feature_names.size(), 45u);
    EXPECT_EQ(diag.output[1], "  特征名：" + listed + "……另有5个特征（略）");
}

TEST(LoadCsv, PropertyNameOfOnlySpacesIsEmpty) {
    test::ScratchFolder dir;
    test::DiagCapture diag;
    RidgeReg model;
    ASSERT_TRUE(load(model, dir, "a,   \n1,2\n").ok);
    EXPECT_EQ(model.property_name, "");
}

TEST(LoadCsv, FailuresNameTheirCause) {
    struct Case {
        const char* name;
        const char* content;
        const char* error;  // the path follows where the message ends with '：'
        bool withPath;
    };
    const Case cases[] = {
        {"empty file", "", "[错误] CSV文件为空：", true},
        {"header only", "a,b,y\n", "[错误] CSV文件中无有效数据：", true},
        {"no row with two numbers", "a,y\n1\nx,2\n", "[错误] CSV文件中无有效数据：", true},
        {"one header name", "density\n1,2\n", "[错误] CSV表头列数不足（至少2列）：1", false},
        {"empty first line", "\n1,2\n", "[错误] CSV表头列数不足（至少2列）：0", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::ScratchFolder dir;
        test::DiagCapture diag;
        RidgeReg model;
        EXPECT_FALSE(load(model, dir, c.content).ok);
        const std::string expected = c.withPath ? c.error + dir.file("data.csv") : c.error;
        EXPECT_TRUE(diag.hasError(expected)) << expected;
    }
}

TEST(LoadCsv, MissingFileFailsInTheHeaderPass) {
    test::DiagCapture diag;
    RidgeReg model;
    Matrix rows{{1}};
    std::vector<double> targets{1};
    EXPECT_FALSE(model.loadCsv("/nonexistent/data.csv", rows, targets, true));
    EXPECT_TRUE(rows.empty());
    EXPECT_TRUE(targets.empty());
    EXPECT_TRUE(diag.hasError("[错误] 无法打开CSV文件解析表头：/nonexistent/data.csv"));
}

TEST(LoadCsv, FailedLoadKeepsThePreviousDataSetWithItsNames) {
    test::ScratchFolder dir;
    test::DiagCapture diag;
    RidgeReg model;
    ASSERT_TRUE(load(model, dir, "a,b,y\n1,2,3\n4,5,6\n").ok);
    for (const char* failing : {"p,q\n", ""}) {  // data pass fails; header pass fails
        EXPECT_FALSE(load(model, dir, failing).ok);
        EXPECT_EQ(model.feature_names, (std::vector<std::string>{"a", "b"}));
        EXPECT_EQ(model.property_name, "y");
        EXPECT_EQ(model.X_data, (Matrix{{1, 2}, {4, 5}}));
        EXPECT_EQ(model.feature_min, (std::vector<double>{1, 2}));
    }
}

TEST(LoadCsv, SecondLoadReplacesDataNamesAndRanges) {
    test::ScratchFolder dir;
    test::DiagCapture diag;
    RidgeReg model;
    ASSERT_TRUE(load(model, dir, "a,b,y\n1,2,3\n4,5,6\n").ok);
    ASSERT_TRUE(load(model, dir, "c,y\n7,8\n").ok);
    EXPECT_EQ(model.feature_names, std::vector<std::string>{"c"});
    EXPECT_EQ(model.X_data, (Matrix{{7}}));
    EXPECT_EQ(model.feature_min, std::vector<double>{7});
    EXPECT_EQ(model.n_samples, 1);
}

TEST(LoadCsv, LoadsIntoTheSameRowsLeaveNothingOfEarlierData) {
    // The window loads into the same rows again and again, and they are refilled in place.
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
        {"p,q\n", false, {}, {}},
        {"a,y\n1,2\n3,4,5\n", true, {{1}, {3, 4}}, {2, 5}},
    };
    test::ScratchFolder dir;
    test::DiagCapture diag;
    RidgeReg model;
    Matrix rows{{9, 9, 9, 9}};
    std::vector<double> targets{9};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.content);
        EXPECT_EQ(model.loadCsv(dir.write("data.csv", step.content), rows, targets, true), step.ok);
        EXPECT_EQ(rows, step.rows);
        EXPECT_EQ(targets, step.targets);
        if (step.ok) {
            EXPECT_EQ(model.X_data, step.rows);
        }
    }
}

TEST(LoadCsv, WithoutHeaderNamesAreGeneratedAndTheFirstLineIsData) {
    test::ScratchFolder dir;
    test::DiagCapture diag;
    RidgeReg model;
    Matrix rows;
    std::vector<double> targets;
    ASSERT_TRUE(model.loadCsv(dir.write("d.csv", "1,2,3\n4,5,6\n"), rows, targets, false));
    EXPECT_EQ(model.feature_names, (std::vector<std::string>{"\xcc\xd8\xd5\xf7" "1", "\xcc\xd8\xd5\xf7" "2"}));
    EXPECT_EQ(model.property_name, "\xd0\xd4\xd6\xca");
    EXPECT_EQ(rows, (Matrix{{1, 2}, {4, 5}}));
}

TEST(ComputeFeatureRanges, CoversEveryRawColumnAndWarnsOnConstantOnes) {
    test::ScratchFolder dir;
    test::DiagCapture diag;
    RidgeReg model;
    ASSERT_TRUE(load(model, dir, "a,b,c,y\n1,5,-2,0\n3,5,7,0\n").ok);
    EXPECT_EQ(model.feature_min, (std::vector<double>{1, 5, -2}));
    EXPECT_EQ(model.feature_max, (std::vector<double>{3, 5, 7}));
    EXPECT_EQ(diag.error, std::vector<std::string>{"[警告] 特征[b]所有值相同：5"});
    const std::vector<std::string> tail(diag.output.end() - 5, diag.output.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"[提示] 特征最小/最大值计算完成：", "  a：最小值=1，最大值=3",
                                              "  b：最小值=5，最大值=5", "  c：最小值=-2，最大值=7",
                                              "[提示] 成功加载CSV数据：样本数=2，特征数=3"}));
}

TEST(ComputeFeatureRanges, ShortRowsAndMissingNamesAreTolerated) {
    test::DiagCapture diag;
    RidgeReg model;
    model.feature_names = {"a"};
    model.computeFeatureRanges(Matrix{{1, 2, 3}, {4}, {0, 9}});
    EXPECT_EQ(model.feature_min, (std::vector<double>{0, 2, 3}));
    EXPECT_EQ(model.feature_max, (std::vector<double>{4, 9, 3}));
    EXPECT_EQ(diag.error, std::vector<std::string>{"[警告] 特征[]所有值相同：3"});

    model.computeFeatureRanges(Matrix{});
    EXPECT_TRUE(model.feature_min.empty());
    EXPECT_TRUE(diag.hasError("[错误] 特征矩阵为空，无法计算最小/最大值"));
}

TEST(ComputeFeatureRanges, WideDataListTheFirstFortyColumnsAndCountTheRest) {
    test::DiagCapture diag;
    RidgeReg model;
    for (int j = 1; j <= 45; ++j) model.feature_names.push_back(std::string("c").append(std::to_string(j)));
    model.computeFeatureRanges(Matrix(2, std::vector<double>(45, 7.0)));
    ASSERT_EQ(diag.error.size(), 41u);
    EXPECT_EQ(diag.error[39], "[警告] 特征[c40]所有值相同：7");
    EXPECT_EQ(diag.error.back(), "[警告] ……另有5个特征所有值相同（略）");
    ASSERT_EQ(diag.output.size(), 42u);
    EXPECT_EQ(diag.output.front(), "[提示] 特征最小/最大值计算完成：");
    EXPECT_EQ(diag.output[40], "  c40：最小值=7，最大值=7");
    EXPECT_EQ(diag.output.back(), "  ……另有5个特征（略）");
    EXPECT_EQ(model.feature_min.size(), 45u);
}

TEST(ExtractColumns, TakesTheColumnsFromTheStartColumnOn) {
    RidgeReg model;
    model.X_data = {{1, 2, 3}, {4, 5, 6}};
    Matrix out{{99}};
    model.extractColumns(out, 0);
    EXPECT_EQ(out, model.X_data);
    model.extractColumns(out, 2);
    EXPECT_EQ(out, (Matrix{{3}, {6}}));
    // Rows are refilled in place: wider again, and surplus rows of `out` go.
    out.push_back({8, 8, 8, 8});
    model.extractColumns(out, 1);
    EXPECT_EQ(out, (Matrix{{2, 3}, {5, 6}}));
}

TEST(ExtractColumns, RejectsBadInputWithItsMessage) {
    struct Case {
        Matrix data;
        int start;
        bool runtime;
        const char* message;
    };
    const Case cases[] = {
        {{}, 0, false, "原始数据向量X_data为空，无法提取列"},
        {{{1, 2}}, -1, false, "起始列索引不能为负数（当前指定: -1）"},
        {Matrix(1, std::vector<double>(10)), 12, false, "起始列索引越界（原始数据共10列，索引范围0~9，指定: 12）"},
        {{{1, 2}}, 2, false, "起始列索引越界（原始数据共2列，索引范围0~1，指定: 2）"},
        {{{1, 2}, {3, 4}, {5}}, 0, true, "原始数据行数列数不一致（第一行有2列，当前行有1列）"},
    };
    for (const Case& c : cases) {
        RidgeReg model;
        model.X_data = c.data;
        Matrix out{{7, 7}, {7, 7}, {7, 7}, {7}};  // an earlier extraction
        try {
            model.extractColumns(out, c.start);
            ADD_FAILURE() << "no exception for " << c.message;
        } catch (const std::invalid_argument& e) {
            EXPECT_FALSE(c.runtime);
            EXPECT_STREQ(e.what(), c.message);
            EXPECT_TRUE(out.empty());
        } catch (const std::runtime_error& e) {
            EXPECT_TRUE(c.runtime);
            EXPECT_STREQ(e.what(), c.message);
            EXPECT_EQ(out, (Matrix{{1, 2}, {3, 4}}));  // the rows before the bad one stay
        }
    }
}

}  // namespace
}  // namespace matfit
