#include <cmath>
#include <cstring>
#include <limits>

#include <gtest/gtest.h>

#include "engine/text/number_parse.h"
#include "engine/platform/classic_strtod.h"

namespace matfit {
namespace {

TEST(ParseLeadingNumber, ReadsWhatStrtodReadsInTheClassicLocale) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* field;
        double value;
        std::size_t length;
    };
    const Case cases[] = {
        {"12", 12, 2},          {"-3.25", -3.25, 5},  {".5", 0.5, 2},          {"1e3", 1000, 3},
        {"12abc", 12, 2},       {"1e5x", 1e5, 3},     {"1e", 1, 1},            {" \t7", 7, 3},
        {"+4", 4, 2},           {"0x1A", 26, 4},      {"-0x10", -16, 5},       {"0x", 0, 1},
        {"inf", inf, 3},        {"-Infinity", -inf, 9}, {"1e999", inf, 5},     {"-1e999", -inf, 6},
        {"0.1", 0.1, 3},        {"2.5\r", 2.5, 3},       {"0.x", 0, 2},           {"007", 7, 3},
        {"123456789012345.6", 123456789012345.6, 17},  // 16 digits: the general path
        {"0.30000000000000004", 0.30000000000000004, 19},
    };
    for (const Case& c : cases) {
        const auto number = parseLeadingNumber(c.field);
        ASSERT_TRUE(number.has_value()) << c.field;
        EXPECT_EQ(number->value, c.value) << c.field;
        EXPECT_EQ(number->length, c.length) << c.field;
    }
}

TEST(ParseLeadingNumber, NaNAndTinyValues) {
    EXPECT_TRUE(std::isnan(parseLeadingNumber("nan")->value));
    EXPECT_TRUE(std::isnan(parseLeadingNumber("-NaN(1)")->value));
    // Sign and payload as strtod gives them, whichever path reads the field.
    for (const char* field : {"nan(123)", "-nan(123)", "-nan(0x7)", "-nan"}) {
        const double value = parseLeadingNumber(field)->value;
        const double expected = classicStrtod(field, nullptr);
        EXPECT_EQ(std::memcmp(&value, &expected, sizeof value), 0) << field;
    }
    EXPECT_EQ(parseLeadingNumber("1e-999")->value, 0.0);
    EXPECT_TRUE(std::signbit(parseLeadingNumber("-0")->value));
}

TEST(ParseLeadingNumber, FieldsThatDoNotBeginWithANumber) {
    for (const char* field : {"", " ", "abc", "-", ".", "+", "x12", "\n", "e5"}) {
        EXPECT_FALSE(parseLeadingNumber(field).has_value()) << '"' << field << '"';
    }
}

TEST(ParseLeadingNumber, NeverReadsPastTheField) {
    const std::string_view line = "  ,5";
    EXPECT_FALSE(parseLeadingNumber(line.substr(0, 2)).has_value());
}

}  // namespace
}  // namespace matfit
