/*
 * Checks the legacy recipe loader, from its text helpers up to whole files. The helpers split a
 * line, test a field for being a number and join names. The load tests write bytes to a scratch
 * file, load it into the fixture's recipes and oxide names, and compare the complete log, which
 * each load clears first. What a failed load leaves behind depends on the failure: an unreadable
 * path empties both outputs, while running out of memory keeps the earlier data.
 */
#include <new>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#if defined(__unix__)
#include <sys/stat.h>
#endif

#include "legacy/recipe_csv.h"
#include "support/failing_allocation.h"
#include "legacy_test_support.h"

namespace matfit {
namespace {

using Lines = std::vector<std::string>;

TEST(RecipeCsv, SplitCsvLineDropsQuotesAndTrimsEveryField) {
    struct Case {
        std::string line;
        Lines fields;
    };
    // A line always yields at least one field, and a trailing comma adds an empty one. Quotes only
    // switch the separator off and are dropped wherever they stand, so a doubled quote does not
    // produce a quote character: "a""b" becomes ab.
    const Case cases[] = {
        {"", {""}},
        {" \t\r", {""}},
        {"1,2,", {"1", "2", ""}},
        {" SiO2 ,\tAl2O3\r", {"SiO2", "Al2O3"}},
        {"\"1,5\",2", {"1,5", "2"}},
        {"\"a\"\"b\",c", {"ab", "c"}},
        {"x\"y\"z", {"xyz"}},
    };
    for (const Case& c : cases) EXPECT_EQ(splitCsvLine(c.line, ','), c.fields) << '"' << c.line << '"';
}

TEST(RecipeCsv, IsNumericAcceptsOnlyWholeNumbersInTheClassicForm) {
    for (const char* field : {"1", "-2.5", "+3", ".5", "5.", "1e3", "1.5E-7", "0"}) {
        EXPECT_TRUE(isNumeric(field)) << field;
    }
    // The whole field must be consumed, which rules out 1a and 1.2.3. A number beyond the range of
    // double, such as 1e400, is refused as well.
    for (const char* field : {"", "abc", "1a", "1.2.3", "1,5", "--1", "+", "1e400", "-1e400"}) {
        EXPECT_FALSE(isNumeric(field)) << field;
    }
}

TEST(RecipeCsv, JoinStringsPutsTheSeparatorOnlyBetweenItems) {
    EXPECT_EQ(joinStrings({}, ", "), "");
    EXPECT_EQ(joinStrings({"SiO2"}, ", "), "SiO2");
    EXPECT_EQ(joinStrings({"SiO2", "Al2O3", "CaO"}, ", "), "SiO2, Al2O3, CaO");
}

class RecipeCsvLoad : public ::testing::Test {
protected:
    bool load(const std::string& bytes) { return loadRecipeCsv(folder.write("recipes.csv", bytes), recipes, oxideNames, sink); }

    test::ScratchFolder folder;
    test::CapturedLog log;
    // Must be declared after `log`, since members are initialised in order and the sink's
    // functions write into that object.
    LegacyLog sink = log.sink();
    std::vector<Recipe> recipes;
    std::vector<std::string> oxideNames;
};

TEST_F(RecipeCsvLoad, ReadsRecipesAfterClearingTheLogAndReportsTheHeader) {
    // A leftover line makes the clearing visible: it must be gone from the log compared below.
    log.lines = {"line of an earlier command"};
    ASSERT_TRUE(load("SiO2,Al2O3,Density\r\n72.5,1.5,2.51\r\n70,0,-2.6\r\n"));
    EXPECT_EQ(log.clears, 1);
    EXPECT_EQ(log.lines, (Lines{"CSV表头解析成功：", "  氧化物列表：SiO2, Al2O3", "  性能指标：Density",
                                "成功读取 2 组配方数据"}));
    EXPECT_EQ(oxideNames, (Lines{"SiO2", "Al2O3"}));
    ASSERT_EQ(recipes.size(), 2u);
    // The last column is the property; the columns before it become oxides in header order.
    EXPECT_EQ(recipes[0].oxides[0].name, "SiO2");
    EXPECT_EQ(recipes[0].oxides[0].amount, 72.5);
    EXPECT_EQ(recipes[0].oxides[1].name, "Al2O3");
    EXPECT_EQ(recipes[0].oxides[1].amount, 1.5);
    EXPECT_EQ(recipes[0].propertyValue, 2.51);
    EXPECT_EQ(recipes[1].oxides[1].amount, 0.0);
    EXPECT_EQ(recipes[1].propertyValue, -2.6);
}

TEST_F(RecipeCsvLoad, SkipsBadLinesWithTheirPhysicalLineNumbers) {
    ASSERT_TRUE(load("A,B,P\n"              // 1
                     "1,2,3\n"              // 2
                     "\n"                   // 3: one empty field
                     "x,y,4\n"              // 4: only the first bad cell is named
                     "1,2\n"                // 5
                     "1,2,abc\n"            // 6
                     " \"4\" , 5 ,\"6\"\r\n"  // 7: accepted after quote removal and trimming
                     "\"1,5\",2,3\n"        // 8: a decimal comma stays one field
                     "7,8,9"));             // 9: no final line break
    EXPECT_EQ(log.lines, (Lines{"CSV表头解析成功：", "  氧化物列表：A, B", "  性能指标：P",
                                "警告：第3行列数不匹配，跳过", "警告：第4行第1列不是数值，跳过",
                                "警告：第5行列数不匹配，跳过", "警告：第6行性能值不是数值，跳过",
                                "警告：第8行第1列不是数值，跳过", "成功读取 3 组配方数据"}));
    ASSERT_EQ(recipes.size(), 3u);
    EXPECT_EQ(recipes[1].oxides[0].amount, 4.0);
    EXPECT_EQ(recipes[1].oxides[1].amount, 5.0);
    EXPECT_EQ(recipes[1].propertyValue, 6.0);
    EXPECT_EQ(recipes[2].propertyValue, 9.0);
}

TEST_F(RecipeCsvLoad, FailsOnAnEmptyFileAndOnAFileWithoutValidRows) {
    EXPECT_FALSE(load(""));
    EXPECT_EQ(log.lines, (Lines{"错误：CSV文件为空"}));
    EXPECT_TRUE(oxideNames.empty());

    EXPECT_FALSE(load("A,B,P\n1,x,2\n"));
    EXPECT_EQ(log.lines, (Lines{"CSV表头解析成功：", "  氧化物列表：A, B", "  性能指标：P",
                                "警告：第2行第2列不是数值，跳过", "错误：CSV文件无有效数据行"}));
    // The header was read before the rows turned out to be unusable, so a failed load can leave
    // names without recipes.
    EXPECT_EQ(oxideNames, (Lines{"A", "B"}));
    EXPECT_TRUE(recipes.empty());
}

TEST_F(RecipeCsvLoad, RunningOutOfMemoryAnywhereKeepsTheRecipesLoadedBefore) {
    const std::string next = folder.write("next.csv", "SiO2,Na2O,CaO,P\n70,15,10,2.5\n72,14,9,2.4\n");
    // Each round makes a later allocation fail, until a load gets through without reaching the
    // failing one. Every allocation in the load is thus tried once.
    for (std::size_t nth = 1;; ++nth) {
        SCOPED_TRACE(nth);
        // Restores the same known data before each attempt. It writes recipes.csv, so next.csv
        // stays as it is.
        ASSERT_TRUE(load("A,P\n1,2\n"));
        bool failed = false;
        {
            // The guard lives only in this block, so the checks after it can allocate normally;
            // its result must be read before the block ends.
            const test::FailingAllocation failing(nth);
            try {
                loadRecipeCsv(next, recipes, oxideNames, sink);
            } catch (const std::bad_alloc&) {
            }
            failed = failing.failed();
        }
        if (!failed) {
            EXPECT_EQ(recipes.size(), 2u);
            EXPECT_EQ(oxideNames, (Lines{"SiO2", "Na2O", "CaO"}));
            break;
        }
        // Recipes and names must both still be the earlier ones; a mix of old and new would pair
        // amounts with the wrong names.
        ASSERT_EQ(recipes.size(), 1u);
        EXPECT_EQ(recipes[0].propertyValue, 2);
        EXPECT_EQ(oxideNames, Lines{"A"});
    }
}

TEST_F(RecipeCsvLoad, FailsOnWhatIsNoFileOnDiskAndEmptiesEarlierData) {
    std::vector<std::string> refused = {folder.file("missing.csv"), folder.path()};
#if defined(__unix__)
    // Neither is waited for: a pipe without a writer, a device without an end.
    const std::string pipe = folder.file("pipe.csv");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    refused.insert(refused.end(), {pipe, "/dev/zero"});
#endif
    for (const std::string& path : refused) {
        // Loading valid data first proves that it is the refused path that empties both outputs.
        ASSERT_TRUE(load("A,P\n1,2\n"));
        EXPECT_FALSE(loadRecipeCsv(path, recipes, oxideNames, sink));
        EXPECT_EQ(log.lines, (Lines{"错误：无法打开CSV文件 - " + path}));
        EXPECT_TRUE(recipes.empty());
        EXPECT_TRUE(oxideNames.empty());
    }
}

TEST_F(RecipeCsvLoad, ASingleColumnGivesRecipesWithoutOxides) {
    ASSERT_TRUE(load("P\n5\n\n6\n"));
    EXPECT_EQ(log.lines, (Lines{"CSV表头解析成功：", "  氧化物列表：", "  性能指标：P",
                                "警告：第3行性能值不是数值，跳过", "成功读取 2 组配方数据"}));
    ASSERT_EQ(recipes.size(), 2u);
    EXPECT_TRUE(recipes[0].oxides.empty());
}

TEST_F(RecipeCsvLoad, KeepsGbkNamesAndDecodesThemOnlyForTheLog) {
    // The decoder affects only what is logged; the stored names below are still compared as GBK
    // bytes.
    sink.decodeFileText = [](std::string_view bytes) { return test::fromGbk(bytes); };
    ASSERT_TRUE(load(test::toGbk("二氧化硅,氧化铝,密度\n70,2,2.5\n")));
    EXPECT_EQ(log.lines[1], "  氧化物列表：二氧化硅, 氧化铝");
    EXPECT_EQ(log.lines[2], "  性能指标：密度");
    EXPECT_EQ(oxideNames, (Lines{test::toGbk("二氧化硅"), test::toGbk("氧化铝")}));
    EXPECT_EQ(recipes[0].oxides[1].name, test::toGbk("氧化铝"));
}

}  // namespace
}  // namespace matfit
