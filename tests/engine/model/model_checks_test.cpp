// Held-out accuracy, the targets' spread and the constant-sum check, against figures
// worked out by hand.
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include <gtest/gtest.h>

#include "engine/model/model_checks.h"

namespace matfit {
namespace {

TEST(LargestResiduals, ListsTheSamplesFurthestFromThePerfectLineLargestFirst) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Residuals +0.2, −1, +3 (a value typed as 0: no relative residual), skipped, −0.4,
    // +0.5, +0.2; relative ones +10 %, −20 %, 0, –, −10 %, +50 %, +2 %.
    const std::vector<double> actual{2, 5, 0, nan, -4, 1, 10};
    const std::vector<double> predicted{2.2, 4, 3, 1, -4.4, 1.5, 10.2};
    const std::vector<Outlier> top = largestResiduals(actual, predicted, 4);
    ASSERT_EQ(top.size(), 4u);
    EXPECT_EQ(top[0].row, 3u) << "the typing error comes first";
    EXPECT_DOUBLE_EQ(top[0].residual, 3.0);
    EXPECT_EQ(top[0].relResidual, 0.0);
    EXPECT_EQ(top[1].row, 2u);
    EXPECT_DOUBLE_EQ(top[1].residual, -1.0);
    EXPECT_DOUBLE_EQ(top[1].relResidual, -20.0);
    EXPECT_EQ(top[2].row, 6u) << "by distance, not by relative residual (+50 %)";
    EXPECT_EQ(top[3].row, 5u);
    EXPECT_EQ(top[3].predicted, -4.4);
    const std::vector<Outlier> all = largestResiduals(actual, predicted, 10);
    ASSERT_EQ(all.size(), 6u);
    EXPECT_EQ(all[4].row, 1u) << "a tie keeps sample order";
    EXPECT_EQ(all[5].row, 7u);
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

TEST(ConstantFeatureSum, FiresWhereTheRowSumsHardlyVaryBesideTheFeatures) {
    // Three components of varying amounts; `noise` percent of the total added to the
    // first of every row in turn up and down; `offset` added to every value.
    const auto compositions = [](double noise, double offset) {
        Matrix rows;
        for (int i = 0; i < 20; ++i) {
            const double b = (i * 7) % 11, c = (i * 3) % 5 + 0.5 * (i % 2);
            const double a = 100.0 - b - c + (i % 2 == 0 ? noise : -noise);
            rows.push_back({a + offset, b + offset, c + offset});
        }
        return rows;
    };
    // Two features near 1 000 000 each: varying independently, or one up by what the other
    // is down, so that every row sums to 2 000 000.
    const auto offsetPairs = [](bool constantSum) {
        Matrix rows;
        for (int i = 0; i < 20; ++i) {
            const double u = (i * 7) % 11, v = (i * 3) % 5;
            rows.push_back({1e6 + u, 1e6 + (constantSum ? -u : v)});
        }
        return rows;
    };
    struct Case {
        const char* what;
        Matrix rows;
        std::optional<double> total;
    };
    const Case cases[] = {
        {"sums of exactly 100", compositions(0.0, 0.0), 100.0},
        {"sums of 100 ± 0.2 %", compositions(0.2, 0.0), 100.0},
        {"sums of 100 ± 3 %", compositions(3.0, 0.0), std::nullopt},
        {"a large shared offset, sums varying with the features", offsetPairs(false), std::nullopt},
        {"a large shared offset, every sum 2 000 000", offsetPairs(true), 2e6},
        {"a composition shifted by 1 000 000", compositions(0.0, 1e6), 3e6 + 100.0},
        {"sums of zero", {{1, -1}, {2, -2}, {4, -4}}, 0.0},
        {"features that do not vary", {{70, 30}, {70, 30}}, std::nullopt},
        {"one feature", {{100}, {100}}, std::nullopt},
        {"one row", {{70, 30}}, std::nullopt},
        {"rows of other lengths", {{70, 30}, {60, 30, 10}}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<ConstantSum> sum = constantFeatureSum(c.rows);
        ASSERT_EQ(sum.has_value(), c.total.has_value());
        if (!sum) continue;
        EXPECT_NEAR(sum->total, *c.total, 1e-9 * std::max(1.0, *c.total));
        EXPECT_EQ(sum->largestMeanColumn, 0u);
    }
}

}  // namespace
}  // namespace matfit
