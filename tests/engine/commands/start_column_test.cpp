// The start column as typed in the window or given to matfit-cli --start-col.
#include <gtest/gtest.h>

#include <limits>

#include "engine/commands/start_column.h"

namespace matfit {
namespace {

TEST(ParseStartColumn, ReadsDecimalAndHexadecimalIntegersWithLeadingBlanks) {
    struct Case {
        const char* text;
        std::optional<std::int32_t> expected;
    };
    const std::optional<std::int32_t> none;
    // Hexadecimal input may fill all 32 bits and is read as a signed number, so $FFFFFFFF is −1,
    // while the decimal 2147483648 is refused. Blanks may lead but not follow, and a tab doesn't
    // count as one. The smallest value is written as a difference because 2147483648 doesn't fit
    // an int.
    const Case cases[] = {
        {"1", 1},           {"12", 12},         {"-3", -3},       {"+4", 4},          {"  7", 7},
        {"007", 7},         {"$1F", 31},        {"0x10", 16},     {"x10", 16},        {"-$10", -16},
        {"$FFFFFFFF", -1},  {"2147483647", 2147483647},            {"-2147483648", -2147483647 - 1},
        {"2147483648", none}, {"$100000000", none}, {"7 ", none}, {"abc", none},      {"", none},
        {"1.5", none},      {"-", none},        {"$", none},      {"12abc", none},
        {"１", none},       {"99999999999", none}, {"\t1", none},
    };
    for (const Case& c : cases) EXPECT_EQ(parseStartColumn(c.text), c.expected) << '"' << c.text << '"';
}

TEST(ZeroBasedColumn, SubtractsOneWithoutOverflowing) {
    EXPECT_EQ(zeroBasedColumn(1), 0);
    EXPECT_EQ(zeroBasedColumn(0), -1);
    EXPECT_EQ(zeroBasedColumn(std::numeric_limits<std::int32_t>::max()), std::numeric_limits<std::int32_t>::max() - 1);
    // Subtracting one here would overflow, which is undefined for signed integers. The value stays
    // as it is and, being negative, is still refused as a start column.
    EXPECT_EQ(zeroBasedColumn(std::numeric_limits<std::int32_t>::min()), std::numeric_limits<std::int32_t>::min());
}

}  // namespace
}  // namespace matfit
