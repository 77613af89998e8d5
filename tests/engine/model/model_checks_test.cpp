// Held-out accuracy, the targets' spread and the constant-sum check, against figures
// worked out by hand.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "engine/model/model_checks.h"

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

TEST(TargetSpread, CentresOnTheMeanAndCallsOnlyRoundingNoiseConstant) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double ulp = std::numeric_limits<double>::epsilon();
    const struct {
        const char* what;
        std::vector<double> actual;
        double mean;
        double sumOfSquares;  // worked out by hand
        bool constant;
    } cases[] = {
        {"1 2 3", {1, 2, 3}, 2, 2, false},
        {"1e9 + 1 2 3", {1e9 + 1, 1e9 + 2, 1e9 + 3}, 1e9 + 2, 2, false},
        {"1 2 3 in 1e-6", {1e-6, 2e-6, 3e-6}, 2e-6, 2e-12, false},
        {"1 2 3 in 1e-15", {1e-15, 2e-15, 3e-15}, 2e-15, 2e-30, false},
        {"equal", {0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1}, 0.1, 0, true},
        {"equal far from 0", {1e9 + 0.1, 1e9 + 0.1, 1e9 + 0.1}, 1e9 + 0.1, 0, true},
        {"one unit in the last place apart", {1, 1 + ulp, 1}, 1, ulp * ulp, true},  // the mean rounds to 1
        {"zeros", {0, 0}, 0, 0, true},
        {"no finite pair", {nan}, 0, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A NaN prediction drops the 40 from every case.
        std::vector<double> actual = c.actual;
        actual.push_back(40);
        std::vector<double> predicted(c.actual.size(), 0.0);
        predicted.push_back(nan);
        const TargetSpread spread = targetSpread(actual, predicted);
        EXPECT_EQ(spread.count, c.what == std::string("no finite pair") ? 0u : c.actual.size());
        EXPECT_NEAR(spread.mean, c.mean, 1e-15 * std::fabs(c.mean));
        EXPECT_NEAR(spread.sumOfSquares, c.sumOfSquares, 1e-9 * c.sumOfSquares);
        EXPECT_EQ(spread.constant, c.constant);
    }
    // Targets that do not vary have no held-out R².
    EXPECT_TRUE(std::isnan(heldOutAccuracy({0.2, 0.1, 0.0}, {0.1, 0.1, 0.1}).r2));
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
