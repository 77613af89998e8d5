// Integer value of typed text with a fallback.
#include <gtest/gtest.h>

#include "app/int_text.h"

namespace matfit {
namespace {

// The whole text must be a number: leading spaces and a sign are accepted, a trailing space or
// letter is not. A fallback of 99, which no valid case gives, shows which texts were refused.
TEST(StrToIntDef, ReadsWhatTheClassLibraryReadsAndFallsBackOtherwise) {
    struct Case {
        const char* text;
        int expected;
    };
    // Hexadecimal may fill all 32 bits, so $FFFFFFFF is -1, while decimal 2147483648 is already
    // too large. The smallest int is written as a subtraction because its positive part does not
    // fit an int.
    const Case cases[] = {
        {"1", 1},           {"12", 12},         {"-3", -3},       {"+4", 4},          {"  7", 7},
        {"007", 7},         {"$1F", 31},        {"0x10", 16},     {"x10", 16},        {"-$10", -16},
        {"$FFFFFFFF", -1},  {"2147483647", 2147483647},            {"-2147483648", -2147483647 - 1},
        {"2147483648", 99}, {"$100000000", 99}, {"7 ", 99},       {"abc", 99},        {"", 99},
        {"1.5", 99},        {"-", 99},          {"$", 99},        {"12abc", 99},
        {"１", 99},
    };
    for (const Case& c : cases) EXPECT_EQ(strToIntDef(QString::fromUtf8(c.text), 99), c.expected) << '"' << c.text << '"';
}

}  // namespace
}  // namespace matfit
