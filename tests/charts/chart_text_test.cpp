#include "charts/chart_text.h"

#include <gtest/gtest.h>

#include "charts/cursor_readout.h"

namespace matfit {
namespace {

TEST(SignificantText, KeepsTheDigitsThatSixDecimalsWouldHide) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {1.234e-6, "1.234E-6"},    // an MSE on refractive-index data, 0.000001 with six decimals
        {1e-6, "1E-6"},            // the smallest λ candidate
        {0.60000094, "0.600001"},  // a λ candidate, as the log's six decimals show it
        {2.7493, "2.7493"},
        {-0.0062972345, "-0.00629723"},
        {70, "70"},
        {123456.78, "123457"},
        {1234567.8, "1.23457E6"},
        {0, "0"},
    };
    for (const auto& c : cases) EXPECT_EQ(significantText(c.value).toStdString(), c.text) << c.value;
    EXPECT_EQ(significantText(2.5, QLocale(QLocale::German)), "2,5") << "the locale's decimal separator";
}

TEST(SampleReadoutText, GivesItsOneBasedNumberAndThePointsOwnValues) {
    EXPECT_EQ(sampleReadoutText({41, {2.7493, 2.7438123}}, QLocale::c()),
              QStringLiteral("  序号 42 (2.7493, 2.74381)"));
}

}  // namespace
}  // namespace matfit
