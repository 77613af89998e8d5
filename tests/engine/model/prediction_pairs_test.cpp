/*
 * Checks that a prediction is the intercept plus the slopes times the row's features, then inputs
 * whose sizes disagree, and last that a failed allocation leaves the caller's list as it was.
 */
#include <gtest/gtest.h>

#include <new>

#include "engine/model/prediction_pairs.h"
#include "support/failing_allocation.h"

namespace matfit {
namespace {

TEST(FillPredictions, AppliesInterceptAndSlopesToEveryRow) {
    // The intercept comes first in the coefficients: the rows give 0.5 + 1 − 2 = −0.5 and 0.5 + 3
    // − 4 = −0.5.
    const std::vector<PredictionPair> out = fillPredictions({1, 2}, Matrix{{1, 2}, {3, 4}}, {0.5, 1, -1});
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].trueValue, 1);
    EXPECT_EQ(out[0].predictedValue, -0.5);
    EXPECT_EQ(out[1].predictedValue, -0.5);
}

TEST(FillPredictions, NeverReadsWhatDoesNotExist) {
    const std::vector<PredictionPair> shortRow = fillPredictions({1, 2}, Matrix{{1, 2}, {3}}, {1, 1, 1});
    ASSERT_EQ(shortRow.size(), 2u);
    EXPECT_EQ(shortRow[1].predictedValue, 4);  // the missing value counts as 0
    EXPECT_EQ(fillPredictions({1}, Matrix{{1}, {2}}, {1, 1}).size(), 1u);  // rows without a target are left out
    EXPECT_TRUE(fillPredictions({1}, Matrix{{1}}, {}).empty());  // no model
    EXPECT_TRUE(fillPredictions({1}, Matrix{}, {1}).empty());
}

TEST(FillPredictions, WithoutTheMemoryForTheNewListKeepsTheOldOne) {
    std::vector<PredictionPair> out{{9, 8}};
    {
        const test::FailingAllocation failing(1);
        // The exception leaves the call before the assignment runs, so the pair {9, 8} stays in
        // place.
        EXPECT_THROW(out = fillPredictions({1, 2}, Matrix{{1}, {2}}, {1, 1}), std::bad_alloc);
    }
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].trueValue, 9);
    EXPECT_EQ(out[0].predictedValue, 8);
}

}  // namespace
}  // namespace matfit
