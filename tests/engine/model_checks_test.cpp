// Held-out accuracy and the constant-sum check, against figures worked out by hand.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "engine/model_checks.h"

namespace matfit {
namespace {

TEST(LargestRelativeResiduals, ListsTheSamplesFurthestOffLargestFirst) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Relative residuals: +10 %, −20 %, 0 (an actual value of 0), skipped, −10 %, +50 %.
    const std::vector<double> actual{2, 5, 0, nan, -4, 1};
    const std::vector<double> predicted{2.2, 4, 3, 1, -4.4, 1.5};
    const std::vector<Outlier> top = largestRelativeResiduals(actual, predicted, 3);
    ASSERT_EQ(top.size(), 3u);
    EXPECT_EQ(top[0].row, 6u);
    EXPECT_DOUBLE_EQ(top[0].relResidual, 50.0);
    EXPECT_EQ(top[1].row, 2u);
    EXPECT_DOUBLE_EQ(top[1].relResidual, -20.0);
    EXPECT_EQ(top[2].row, 1u) << "a tie keeps sample order";
    EXPECT_EQ(top[2].predicted, 2.2);
    EXPECT_EQ(largestRelativeResiduals(actual, predicted, 10).size(), 5u);
}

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
