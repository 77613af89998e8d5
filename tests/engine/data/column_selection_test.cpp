// The columns a fit takes: which file columns, and the rows of those columns.
#include <cstdint>
#include <stdexcept>

#include <gtest/gtest.h>

#include "engine/data/column_selection.h"

namespace matfit {
namespace {

// Excluded entries are file column numbers, not offsets from the start: start 1 less {0, 2} leaves
// column 1 alone, so {{1, 2, 3}, {4, 5, 6}} becomes {{2}, {5}}. When nothing is left, each input
// row still yields one empty row, so the row count holds.
TEST(ExtractColumns, TakesTheColumnsFromTheStartColumnOnLessTheExcludedOnes) {
    const Matrix rows{{1, 2, 3}, {4, 5, 6}};
    struct Case {
        std::int32_t start;
        std::vector<std::int32_t> excluded;
        Matrix expected;
    };
    const Case cases[] = {
        {0, {}, rows},
        {2, {}, {{3}, {6}}},
        {1, {}, {{2, 3}, {5, 6}}},
        {0, {1}, {{1, 3}, {4, 6}}},
        {1, {0, 2}, {{2}, {5}}},  // columns before the start column do not matter
        {1, {1, 2}, {{}, {}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.start) + " less " + ::testing::PrintToString(c.excluded));
        EXPECT_EQ(extractColumns(rows, ColumnSelection{c.start, c.excluded}), c.expected);
    }
}

// fittedColumns gets only a column count and answers with file column indices: 4 columns from 1
// less {2} give {1, 3}. A negative start, or one equal to the count, is tolerated here, while
// extractColumns throws for both.
TEST(ColumnSelection, FittedColumnsAreTheNamedOnesFromTheStartColumnLessTheExcludedOnes) {
    struct Case {
        std::int32_t start;
        std::vector<std::int32_t> excluded;
        std::size_t named;
        std::vector<std::size_t> expected;
    };
    const Case cases[] = {
        {0, {}, 3, {0, 1, 2}},
        {1, {2}, 4, {1, 3}},
        {2, {0, 1, 3}, 4, {2}},
        {-1, {}, 2, {0, 1}},  // a negative start column counts from the first
        {3, {}, 3, {}},
        {0, {0, 1}, 2, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.start) + " less " + ::testing::PrintToString(c.excluded));
        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        EXPECT_EQ((ColumnSelection{c.start, c.excluded}.fittedColumns(c.named)), c.expected);
    }
}

TEST(ExtractColumns, RejectsBadInputWithItsMessage) {
    struct Case {
        Matrix data;
        int start;
        // True where std::runtime_error is expected, false for std::invalid_argument. The latter
        // derives from std::logic_error, so the two handlers below cannot take each other's
        // exceptions.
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
        try {
            static_cast<void>(extractColumns(c.data, ColumnSelection{c.start, {}}));
            ADD_FAILURE() << "no exception for " << c.message;
        } catch (const std::invalid_argument& e) {
            EXPECT_FALSE(c.runtime);
            EXPECT_STREQ(e.what(), c.message);
        } catch (const std::runtime_error& e) {
            EXPECT_TRUE(c.runtime);
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

}  // namespace
}  // namespace matfit
