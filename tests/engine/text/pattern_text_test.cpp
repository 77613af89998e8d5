#include "engine/text/pattern_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace matfit {
namespace {

struct PatternCase {
    const char* pattern;
    double value;
    const char* expected;
};

const NumberSeparators kClassic{".", ","};

TEST(FormatPattern, FollowsThePictureRules) {
    const double inf = std::numeric_limits<double>::infinity();
    const PatternCase cases[] = {
        {"#,##0.###", 1234.5678, "1,234.568"},
        {"#,##0.###", 0.5, "0.5"},
        {"#,##0.###", 0.0, "0"},
        {"#,##0.###", 1000.0, "1,000"},
        {"#,##0.###", 1234567.1, "1,234,567.1"},
        {"#,##0.###", 123.0, "123"},
        {"#,##0.###", -1234.5, "-1,234.5"},
        {"#,##0.###", 33.333333333, "33.333"},
        {"#,##0.###", 999.9996, "1,000"},
        {"#,##0.###", 0.0005, "0.001"},    // half away from zero
        {"#,##0.###", 1.0005, "1.001"},    // rounded on its 15 significant digits, not its binary value
        {"#,##0.###", -0.0004, "0"},       // no "-0"
        {"#,##0.###", 1e-7, "0"},
        {"#,##0.###", 1e15, "1,000,000,000,000,000"},
        {"0.00", 2.5, "2.50"},
        {"0.00", 0.0, "0.00"},
        {"0.00", 0.125, "0.13"},
        {"0.00", 1234.5, "1234.50"},       // no grouping without ','
        {"0.00", 30.00000001, "30.00"},
        {"0.00", -0.004, "0.00"},
        {"0.00", -2.005, "-2.01"},
        {"(0.00", 0.0, "(0.00"},
        {"0.00]", 2.5, "2.50]"},
        {"#.##", 0.5, ".5"},
        {"#,##0.###", std::nan(""), "NAN"},
        {"#,##0.###", inf, "INF"},
        {"(0.00", -inf, "-INF"},
    };
    for (const PatternCase& c : cases) {
        EXPECT_EQ(formatPattern(c.value, c.pattern, kClassic), c.expected) << c.pattern << " " << c.value;
    }
}

TEST(FormatPattern, UsesTheGivenSeparatorsEvenWhenTheyAreSeveralBytes) {
    const NumberSeparators german{",", "."};
    EXPECT_EQ(formatPattern(1234.5678, kChartNumberPattern, german), "1.234,568");
    EXPECT_EQ(formatPattern(2.5, kBinBoundPattern, german), "2,50");

    const NumberSeparators narrowNoBreakSpace{",", "\u202F"};
    EXPECT_EQ(formatPattern(-1234567.25, kChartNumberPattern, narrowNoBreakSpace),
              "-1\u202F234\u202F567,25");
}

}  // namespace
}  // namespace matfit
