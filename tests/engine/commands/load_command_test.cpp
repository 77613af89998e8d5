// Loading a data file through the command layer: the log line, the reason of a failure
// and what a failure leaves loaded.
#include <gtest/gtest.h>

#include "engine/commands/load_command.h"
#include "support/diag_capture.h"
#include "support/held_workspace.h"
#include "support/scratch_folder.h"

namespace matfit {
namespace {

using Held = test::HeldWorkspace;

TEST(LoadDataFile, LoadsTheRowsAndLogsTheirCount) {
    test::DiagCapture diag;
    test::ScratchFolder dir;
    Held held;
    const LoadResult result = loadDataFile(held.workspace, dir.write("a.csv", "a,b,y\n1,2,3\n4,5,6\n7,8,9\n"));
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result.rows, 3u);
    EXPECT_EQ(result.features, 2u);
    EXPECT_EQ(result.log, std::vector<std::string>{"数据已成功加载到网格！共3行数据，2个特征"});
    EXPECT_EQ(held.targets, (std::vector<double>{3, 6, 9}));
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
                              "注意：文件第7行只有2个数值（第一行有3个）：第3列不是数字，或该行到此结束",
                              "注意：文件第6行第2列的值不是有限数（nan）",
                          }));
    EXPECT_EQ(held.model.sample_lines.lineOf(0), 2u);
    EXPECT_EQ(held.model.sample_lines.lineOf(1), 5u);
    EXPECT_EQ(held.model.sample_lines.lineOf(3), 7u);
}

TEST(LoadDataFile, AFailureSaysWhyAndKeepsTheLoadedNames) {
    test::DiagCapture diag;
    test::ScratchFolder dir;
    Held held;
    ASSERT_TRUE(loadDataFile(held.workspace, dir.write("good.csv", "a,b,y\n1,2,3\n")).ok());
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
    };
    for (const Case& c : cases) {
        const LoadResult result = loadDataFile(held.workspace, c.path);
        EXPECT_EQ(result.outcome, Outcome::LoadFailed);
        EXPECT_EQ(result.log, (std::vector<std::string>{"加载失败", c.kind}));
        EXPECT_EQ(result.reason, c.reason);
        EXPECT_EQ(held.model.feature_names, (std::vector<std::string>{"a", "b"}));
    }
    // The diagnostics still reach the sink installed before the command.
    EXPECT_TRUE(diag.hasError("[错误] CSV文件为空：" + dir.file("empty.csv")));
}

}  // namespace
}  // namespace matfit
