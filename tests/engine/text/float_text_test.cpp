#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "engine/text/float_text.h"

namespace matfit {
namespace {

struct GeneralCase {
    double value;
    int precision;
    const char* separator;
    const char* text;
};

TEST(FloatText, GeneralFormatRoundsToSignificantDigitsAndPicksFixedOrScientific) {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    const GeneralCase cases[] = {
        {0.0, 15, ".", "0"},
        {1.0, 15, ".", "1"},
        {-42.0, 15, ".", "-42"},
        {12.5, 15, ".", "12.5"},
        {0.1 + 0.2, 15, ".", "0.3"},
        {1.0 / 3.0, 15, ".", "0.333333333333333"},
        {2.0 / 3.0, 15, ".", "0.666666666666667"},
        {-1234567.25, 15, ".", "-1234567.25"},
        // Fifteen digits before the point still fit; sixteen, also after rounding, do not.
        {999999999999999.0, 15, ".", "999999999999999"},
        {999999999999999.9, 15, ".", "1E15"},
        {1e15, 15, ".", "1E15"},
        {1e16, 15, ".", "1E16"},
        {1e20, 15, ".", "1E20"},
        {123456789012345678.0, 15, ".", "1.23456789012346E17"},
        // 0.00001 is the smallest magnitude in fixed notation.
        {0.00001, 15, ".", "0.00001"},
        {0.0000099, 15, ".", "9.9E-6"},
        {1.5e-7, 15, ".", "1.5E-7"},
        {-2.5e-10, 15, ".", "-2.5E-10"},
        {std::numeric_limits<double>::max(), 15, ".", "1.79769313486232E308"},
        {2.5, 15, ",", "2,5"},
        {-1.5e-7, 15, ",", "-1,5E-7"},
        {1e20, 15, ",", "1E20"},
        // Ten significant digits, as the grid shows property values.
        {2.123456789123, 10, ".", "2.123456789"},
        {1234567890.0, 10, ".", "1234567890"},
        {12345678901.0, 10, ".", "1.23456789E10"},
        {9999999999.6, 10, ".", "1E10"},
        {-0.5, 10, ",", "-0,5"},
        {std::numeric_limits<double>::quiet_NaN(), 15, ".", "NAN"},
        {kInf, 15, ".", "INF"},
        {-kInf, 10, ".", "-INF"},
    };
    for (const GeneralCase& c : cases) {
        EXPECT_EQ(floatToStrGeneral(c.value, c.precision, c.separator), c.text)
            << c.value << " at " << c.precision << " digits";
    }
}

TEST(FloatText, FloatToStrIsTheGeneralFormatWithFifteenDigits) {
    EXPECT_EQ(floatToStr(0.1 + 0.2, "."), "0.3");
    EXPECT_EQ(floatToStr(1e15, "."), "1E15");
    EXPECT_EQ(floatToStr(0.5, ","), "0,5");
}

struct FixedCase {
    double value;
    int precision;
    int digits;
    const char* separator;
    const char* text;
};

TEST(FloatText, FixedFormatWritesExactlyTheDecimalsWithinThePrecision) {
    const FixedCase cases[] = {
        {1.5, 10, 6, ".", "1.500000"},
        {-0.25, 10, 6, ".", "-0.250000"},
        {0.0, 10, 6, ".", "0.000000"},
        {0.0000001234, 10, 6, ".", "0.000000"},
        // A negative value keeps its sign even when its digits round away, so a formula
        // term "-0.000000×A" stays apart from the text before it.
        {-0.0000001234, 10, 6, ".", "-0.000000"},
        {2.5, 10, 6, ",", "2,500000"},
        // Ten significant digits at most: the sixth decimal is padded, not computed.
        {12345.123456789, 10, 6, ".", "12345.123460"},
        {1234567890.4, 10, 6, ".", "1234567890.000000"},
        {33.333, 6, 1, ".", "33.3"},
        {99.96, 6, 1, ".", "100.0"},
        {7.0, 6, 0, ".", "7"},
        // More integer digits than the precision: the general format instead.
        {12345678901.0, 10, 6, ".", "1.23456789E10"},
        {9999999999.6, 10, 6, ".", "1E10"},
        {1234567.0, 6, 1, ".", "1.23457E6"},
        {-1234567.0, 6, 1, ",", "-1,23457E6"},
        {std::numeric_limits<double>::quiet_NaN(), 10, 6, ".", "NAN"},
        {-std::numeric_limits<double>::infinity(), 10, 6, ".", "-INF"},
    };
    for (const FixedCase& c : cases) {
        EXPECT_EQ(floatToStrFixed(c.value, c.precision, c.digits, c.separator), c.text)
            << c.value << " as F(" << c.precision << ", " << c.digits << ")";
    }
}

}  // namespace
}  // namespace matfit
