// Held-out accuracy and the constant-sum check, against figures worked out by hand.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "engine/model_checks.h"

namespace matfit {
namespace {

TEST(HeldOutAccuracy, UsesCentredSumsOverTheFiniteSamples) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Targets 1, 2, 3 (mean 2, SStot 2); residuals 0.5, 0, −0.5 (SSres 0.5); a sample
    // without a held-out prediction does not count.
    const HeldOutAccuracy a = heldOutAccuracy({0.5, 2, 3.5, nan}, {1, 2, 3, 40});
    EXPECT_DOUBLE_EQ(a.r2, 0.75);
    EXPECT_DOUBLE_EQ(a.rmse, std::sqrt(0.5 / 3));
    // Far from zero the same figures: no cancellation in Σy² − n·ȳ².
    const HeldOutAccuracy shifted = heldOutAccuracy({1e9 + 0.5, 1e9 + 2, 1e9 + 3.5}, {1e9 + 1, 1e9 + 2, 1e9 + 3});
    EXPECT_DOUBLE_EQ(shifted.r2, 0.75);
    // Worse than the mean gives a negative R², not 0.
    EXPECT_DOUBLE_EQ(heldOutAccuracy({3, 2, 1}, {1, 2, 3}).r2, -3.0);
    EXPECT_TRUE(std::isnan(heldOutAccuracy({nan}, {1}).rmse));
}

TEST(ConstantFeatureSum, FiresOnCompositionsOnly) {
    const auto sum = constantFeatureSum({{70, 20, 10}, {65, 25, 10}, {72, 18, 10.3}});
    ASSERT_TRUE(sum.has_value());
    EXPECT_NEAR(sum->total, 100.1, 1e-12);
    EXPECT_EQ(sum->largestMeanColumn, 0u);
    struct Case {
        const char* what;
        Matrix rows;
    };
    const Case none[] = {
        {"sums spread over more than 0.5 %", {{70, 20, 10}, {65, 25, 10}, {72, 18, 11}}},
        {"one feature", {{100}, {100}}},
        {"one row", {{70, 30}}},
        {"sums of zero", {{1, -1}, {2, -2}}},
        {"rows of other lengths", {{70, 30}, {60, 30, 10}}},
    };
    for (const Case& c : none) EXPECT_FALSE(constantFeatureSum(c.rows).has_value()) << c.what;
}

}  // namespace
}  // namespace matfit
