// Loading a data file through the command layer: the log line, the reason of a failure
// and what a failure leaves loaded.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string_view>

#if defined(__unix__)
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "engine/commands/load_command.h"
#include "engine/commands/out_of_memory.h"
#include "qt_support/qt_text.h"
#include "support/address_space_limit.h"
#include "support/diag_capture.h"
#include "support/failing_allocation.h"
#include "support/gbk_text.h"
#include "support/held_workspace.h"
#include "support/log_lines.h"
#include "support/scratch_folder.h"

namespace matfit {
namespace {

using Held = test::HeldWorkspace;

/// A workspace holding the data set "a,b,y / 1,2,3 / 4,5,6", and rows as a fit from
/// column 2 leaves them.
void loadBefore(Held& held, const test::ScratchFolder& dir) {
    ASSERT_TRUE(loadDataFile(held.workspace, dir.write("before.csv", "a,b,y\n1,2,3\n4,5,6\n")).ok());
    held.workspace.featureRows = std::make_shared<const Matrix>(Matrix{{2}, {5}});
}

/// Whether `held` still holds exactly what loadBefore left.
bool holdsTheDataSetBefore(const Held& held) {
    const DataSet& data = held.data();
    return data.featureNames == std::vector<std::string>{"a", "b"} && data.propertyName == "y" &&
           data.rows == Matrix{{1, 2}, {4, 5}} && data.targets == std::vector<double>{3, 6} &&
           data.columnMin == std::vector<double>{1, 2} && data.columnMax == std::vector<double>{4, 5} &&
           data.lines.lineOf(1) == 3 && held.featureRows() == Matrix{{2}, {5}} &&
           held.targets() == std::vector<double>{3, 6};
}

/// The line of a load that ran out of memory, with or without the size it needed.
bool isOutOfMemoryLine(std::string_view line) {
    return line.starts_with("内存不足：加载数据文件") && line.ends_with("未能完成，之前的数据和模型保持不变");
}

/// `rows` lines of `line`.
std::string repeated(const std::string& line, std::size_t rows) {
    std::string text;
    text.reserve(line.size() * rows);
    for (std::size_t i = 0; i < rows; ++i) text += line;
    return text;
}

TEST(LoadDataFile, LoadsTheRowsAndLogsTheirCount) {
    test::DiagCapture diag;
    test::ScratchFolder dir;
    Held held;
    const LoadResult result = loadDataFile(held.workspace, dir.write("a.csv", "a,b,y\n1,2,3\n4,5,6\n7,8,9\n"));
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result.rows, 3u);
    EXPECT_EQ(result.features, 2u);
    EXPECT_EQ(result.log, std::vector<std::string>{"数据已成功加载到网格！共3行数据，2个特征"});
    EXPECT_EQ(held.targets(), (std::vector<double>{3, 6, 9}));
    EXPECT_EQ(loadedLogLine(120, 9), "数据已成功加载到网格！共120行数据，9个特征");
}

TEST(LoadDataFile, LocatesTheFirstShortRowAndTheFirstValueThatIsNotFinite) {
    test::DiagCapture diag;
    test::ScratchFolder dir;
    Held held;
    // Lines 3 and 4 hold no sample, so samples and file lines part ways.
    const LoadResult result =
        loadDataFile(held.workspace, dir.write("a.csv", "a,b,y\n1,2,3\n\nx,y\n4,5,6\n7,nan,9\n10,11\n"));
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result.log, (std::vector<std::string>{
                              "数据已成功加载到网格！共4行数据，2个特征",
                              "注意：文件第7行只有1列（第一行有2列，均不计最后的性质值）：第3列不是数字，或该行到此结束",
                              "注意：文件第6行第2列的值不是有限数（nan）",
                          }));
    EXPECT_EQ(held.data().lines.lineOf(0), 2u);
    EXPECT_EQ(held.data().lines.lineOf(1), 5u);
    EXPECT_EQ(held.data().lines.lineOf(3), 7u);
}

TEST(LoadDataFile, Utf8FilesLoadWithTheirNamesInGbkAndSaySo) {
    const std::string kUtf8Note = "注意：文件是UTF-8编码，已按UTF-8读入；导出的文件仍为GBK编码";
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<std::string> names;  // UTF-8, as the codec shows the names kept
        std::string encoding;            // as the diagnostics name it
        std::vector<std::string> notes;  // the log lines after the load line
    };
    const std::string rows = "\n70,10,2.5\n72,8,2.4\n";
    const Case cases[] = {
        {"UTF-8", "SiO2,氧化钠,密度" + rows, {"SiO2", "氧化钠", "密度"}, "UTF-8", {kUtf8Note}},
        {"UTF-8 with a byte-order mark", "\xEF\xBB\xBFSiO2,氧化钠,密度" + rows, {"SiO2", "氧化钠", "密度"},
         "UTF-8（带BOM）", {kUtf8Note}},
        {"GBK", test::toGbk("SiO2,氧化钠,密度") + rows, {"SiO2", "氧化钠", "密度"}, "GBK", {}},
        // Its GBK bytes are valid UTF-8 ("ɫɢ") of two-byte sequences only: still GBK.
        {"GBK that is valid UTF-8", test::toGbk("SiO2,Na2O,色散") + rows, {"SiO2", "Na2O", "色散"}, "GBK", {}},
        // GBK has no ³: the name keeps a "?" in its place, and the log says which name.
        {"UTF-8 beyond GBK", "SiO2,Na2O,密度(g/cm³)" + rows, {"SiO2", "Na2O", "密度(g/cm?)"}, "UTF-8",
         {kUtf8Note, "注意：这些列名含有GBK编码无法表示的字符，显示和导出时以“?”代替：密度(g/cm³)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::DiagCapture diag;
        test::ScratchFolder dir;
        Held held;
        held.workspace.codec = qtTextCodec();
        const LoadResult result = loadDataFile(held.workspace, dir.write("data.csv", c.bytes));
        ASSERT_TRUE(result.ok()) << result.reason;
        std::vector<std::string> names;
        for (const std::string& name : held.data().featureNames) names.push_back(test::fromGbk(name));
        names.push_back(test::fromGbk(held.data().propertyName));
        EXPECT_EQ(names, c.names);
        EXPECT_EQ(held.data().rows, (Matrix{{70, 10}, {72, 8}})) << "the mark is no part of the first number or name";
        std::vector<std::string> expectedLog{"数据已成功加载到网格！共2行数据，2个特征"};
        expectedLog.insert(expectedLog.end(), c.notes.begin(), c.notes.end());
        EXPECT_EQ(result.log, expectedLog);
        // The encoding comes right after the specified success line.
        const auto success = std::find(diag.output.begin(), diag.output.end(), "[提示] 成功加载CSV数据：样本数=2，特征数=2");
        ASSERT_NE(success, diag.output.end());
        ASSERT_NE(success + 1, diag.output.end());
        EXPECT_EQ(*(success + 1), "[提示] 文本编码：" + c.encoding);
    }
}

TEST(LoadDataFile, AFailureSaysWhyAndKeepsTheWorkspaceAsItWas) {
    test::DiagCapture diag;
    test::ScratchFolder dir;
    Held held;
    loadBefore(held, dir);
    const auto fit = std::make_shared<const RidgeFit>();
    held.workspace.fit = fit;
    held.workspace.fitData = held.workspace.data;
    struct Case {
        std::string path;
        std::string kind;
        std::string reason;
    };
    const Case cases[] = {
        {dir.file("missing.csv"), "原因：文件无法打开", "加载失败：无法打开CSV文件解析表头：" + dir.file("missing.csv")},
        {dir.write("empty.csv", ""), "原因：文件是空的", "加载失败：CSV文件为空：" + dir.file("empty.csv")},
        {dir.write("one.csv", "y\n1\n"), "原因：表头只有一列，至少要有一个特征列和最后的性质列",
         "加载失败：CSV表头列数不足（至少2列）：1"},
        {dir.write("header.csv", "a,y\n"), "原因：文件只有表头，没有一行以两个数字开头的数据",
         "加载失败：CSV文件中无有效数据：" + dir.file("header.csv")},
        // A remark after the property would be taken for it.
        {dir.write("remark.csv", "a,b,y,note\n1,2,3,ok\n4,5,6\n"),
         "原因：表头的列数多于任何一行数据的数值个数：最后一列必须是性质的数值，文字列（如备注）请删去",
         "加载失败：CSV表头有4列，而数据行最多只有3个数值：" + dir.file("remark.csv")},
        {dir.write("long.csv", "a,y\n1,2\n1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21\n"),
         "原因：有一行的数值比表头的列数多出一倍以上，可能缺少换行，或不是数据文件",
         "加载失败：CSV文件第3行的数值多于20个（表头只有2列）：" + dir.file("long.csv")},
        {dir.write("utf16.csv", std::string("a\0,\0y\0\n\0", 8)),
         "原因：表头含有空字节（NUL），不是GBK文本；UTF-16（Unicode）编码的文件请另存为GBK（ANSI）或UTF-8编码的CSV",
         "加载失败：CSV表头含有空字节（NUL），不是文本：" + dir.file("utf16.csv")},
    };
    for (const Case& c : cases) {
        const LoadResult result = loadDataFile(held.workspace, c.path);
        EXPECT_EQ(result.outcome, Outcome::LoadFailed);
        EXPECT_EQ(result.log, (std::vector<std::string>{"加载失败", c.kind}));
        EXPECT_EQ(result.reason, c.reason);
        EXPECT_TRUE(holdsTheDataSetBefore(held));
        EXPECT_EQ(held.workspace.fit, fit);
        EXPECT_EQ(held.workspace.fitData.lock(), held.workspace.data);
    }
    // The diagnostics still reach the sink installed before the command.
    EXPECT_TRUE(diag.hasError("[错误] CSV文件为空：" + dir.file("empty.csv")));
}

TEST(LoadDataFile, AFirstRowWithMoreValuesThanTheHeaderHasNamesIsRefusedWithBothCounts) {
    test::DiagCapture diag;
    test::ScratchFolder dir;
    Held held;
    loadBefore(held, dir);
    struct Case {
        const char* name;
        const char* content;
        const char* counts;
    };
    // An empty name vanishes with the run of commas around it.
    const Case cases[] = {
        {"short_header.csv", "a,y\n1,2,3\n4,5,6\n", "文件第2行有3个数值，而表头只有2列"},
        {"empty_name.csv", "a,,y\n1,2,3\n4,5,6\n", "文件第2行有3个数值，而表头只有2列"},
        {"after_text.csv", "a,b,y\nremark\n1,2,3,4,5\n1,2,3\n", "文件第3行有5个数值，而表头只有3列"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.write(c.name, c.content);
        const LoadResult result = loadDataFile(held.workspace, path);
        EXPECT_EQ(result.outcome, Outcome::RaggedRows);
        EXPECT_EQ(result.log, (std::vector<std::string>{
                                  "加载失败", "原因：" + std::string(c.counts) +
                                                  "，多出的数值没有列名：请在表头补上列名，或删去多余的数值"}));
        EXPECT_EQ(result.reason, "加载失败：CSV" + std::string(c.counts) + "：" + path);
        EXPECT_TRUE(holdsTheDataSetBefore(held));
    }
    // A later row that is longer loads, noted; the fit refuses it where it is.
    const LoadResult later = loadDataFile(held.workspace, dir.write("later.csv", "a,y\n1,2\n3,4,5\n"));
    EXPECT_TRUE(later.ok()) << later.reason;
    EXPECT_NE(test::lineStartingWith(later.log, "注意：文件第3行有2列"), "") << later.log.back();
}

TEST(LoadDataFile, OnlyRegularFilesLoadAndNoneIsWaitedFor) {
#if defined(__unix__)
    test::DiagCapture diag;
    test::ScratchFolder dir;
    Held held;
    // A pipe without a writer: opening it would wait for one.
    const std::string pipe = dir.file("pipe.csv");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const std::string link = dir.file("link.csv");
    ASSERT_EQ(symlink(dir.write("data.csv", "a,y\n1,2\n").c_str(), link.c_str()), 0);
    ASSERT_TRUE(loadDataFile(held.workspace, link).ok());
    const std::pair<std::string, std::string> refused[] = {
        {"/dev/zero", "字符设备"}, {"/dev/urandom", "字符设备"}, {pipe, "管道"}, {dir.path(), "文件夹"}};
    for (const auto& [path, kind] : refused) {
        const LoadResult result = loadDataFile(held.workspace, path);
        EXPECT_EQ(result.outcome, Outcome::LoadFailed);
        EXPECT_EQ(result.log, (std::vector<std::string>{
                                  "加载失败", "原因：这不是普通文件（而是设备、管道或文件夹），只能加载保存在磁盘上的数据文件"}));
        EXPECT_EQ(result.reason, "加载失败：不是普通文件（" + kind + "），无法作为CSV文件读取：" + path);
    }
#else
    GTEST_SKIP() << "devices and pipes are POSIX files";
#endif
}

TEST(LoadDataFile, AnAllocationFailingAnywhereLeavesEverythingAsBefore) {
    test::DiagCapture diag;
    test::ScratchFolder dir;
    const std::string next = dir.write("next.csv", "p,q,r,z\n1,2,3,4\n5,6,7,8\n9,10,11,12\n");
    std::size_t failures = 0;
    for (std::size_t nth = 1;; ++nth) {
        SCOPED_TRACE(nth);
        Held held;
        loadBefore(held, dir);
        LoadResult result;
        bool failed = false;
        {
            const test::FailingAllocation failing(nth);
            result = loadDataFile(held.workspace, next);
            failed = failing.failed();
        }
        if (!failed) {
            EXPECT_TRUE(result.ok());
            break;
        }
        if (result.ok()) {
            // Loaded before it failed: only the text of a note went.
            EXPECT_EQ(held.data().featureNames, (std::vector<std::string>{"p", "q", "r"}));
            continue;
        }
        ++failures;
        EXPECT_EQ(result.outcome, Outcome::OutOfMemory);
        ASSERT_EQ(result.log.size(), 1u);
        EXPECT_TRUE(isOutOfMemoryLine(result.log.front())) << result.log.front();
        EXPECT_EQ(result.reason, result.log.front());
        EXPECT_TRUE(holdsTheDataSetBefore(held));
    }
    EXPECT_GT(failures, 20u);
}

TEST(LoadDataFile, ProgressCountsPerMilleOfTheFileAndAStopChangesNothing) {
    test::DiagCapture diag;
    test::ScratchFolder dir;
    const std::string big = dir.write("big.csv", "a,b,y\n" + repeated("1.25,2.5,3\n", 1000000));  // 11 MB
    Held held;
    loadBefore(held, dir);
    std::vector<int> done;
    const auto record = [&done](bool goOn) {
        return [&done, goOn](int stepsDone, int total) {
            EXPECT_EQ(total, 1000);
            done.push_back(stepsDone);
            return goOn;
        };
    };
    const LoadResult stopped = loadDataFile(held.workspace, big, record(false));
    EXPECT_EQ(stopped.outcome, Outcome::Cancelled);
    EXPECT_EQ(stopped.log, std::vector<std::string>{"已取消加载，保留之前的数据"});
    EXPECT_EQ(done.size(), 1u);
    EXPECT_TRUE(holdsTheDataSetBefore(held));

    // A stop asked for once the whole file has been read still comes before any change.
    const auto stopAtTheEnd = [](int stepsDone, int total) { return stepsDone < total; };
    EXPECT_EQ(loadDataFile(held.workspace, big, stopAtTheEnd).outcome, Outcome::Cancelled);
    EXPECT_TRUE(holdsTheDataSetBefore(held));

    done.clear();
    ASSERT_TRUE(loadDataFile(held.workspace, big, record(true)).ok());
    EXPECT_EQ(held.targets().size(), 1000000u);
    ASSERT_GE(done.size(), 2u);
    EXPECT_TRUE(std::is_sorted(done.begin(), done.end()));
    EXPECT_GT(done.front(), 0);
    EXPECT_EQ(done.back(), 1000);
}

TEST(LoadDataFile, RunningOutOfMemoryIsAResultThatChangesNothing) {
    if (!test::canLimitAddressSpace()) GTEST_SKIP() << "no address-space limit here";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    test::ScratchFolder dir;
    // 400 000 rows of 11 numbers need some 50 MB, and the first lines show it.
    const std::string even = dir.write("even.csv", "a,b,c,d,e,f,g,h,i,j,y\n" + repeated("1,2,3,4,5,6,7,8,9,10,11\n", 400000));
    // Here the first lines, two numbers and a remark each, promise a small data set; the
    // 101 numbers of each row after them take far more.
    std::string header;
    for (int j = 0; j < 100; ++j) header.append("c").append(std::to_string(j)).append(",");
    std::string wideRow = "1";
    wideRow += repeated(",1", 100) + "\n";
    const std::string uneven = dir.write("uneven.csv", header + "y\n" + repeated("1,2," + std::string(200, 'x') + "\n", 1000) +
                                                          repeated(wideRow, 100000));
    for (const std::string& path : {even, uneven}) {
        SCOPED_TRACE(path);
        // In a child process with 48 MB of address space to spare; exit code 0 when the
        // load ended as it should.
        EXPECT_EXIT(
            {
                test::DiagCapture diag;
                Held held;
                loadBefore(held, dir);
                if (!test::limitAddressSpace(48 << 20)) std::_Exit(1);
                const LoadResult result = loadDataFile(held.workspace, path);
                if (result.outcome != Outcome::OutOfMemory) std::_Exit(10 + static_cast<int>(result.outcome));
                if (result.log.size() != 1 || !isOutOfMemoryLine(result.log.front())) std::_Exit(2);
                if (!result.log.front().starts_with("内存不足：加载数据文件约需")) std::_Exit(3);
                std::_Exit(holdsTheDataSetBefore(held) ? 0 : 4);
            },
            ::testing::ExitedWithCode(0), "");
    }
}

}  // namespace
}  // namespace matfit
