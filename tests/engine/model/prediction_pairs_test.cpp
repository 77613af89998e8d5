#include <gtest/gtest.h>

#include <new>

#include "engine/model/prediction_pairs.h"
#include "support/failing_allocation.h"

namespace matfit {
namespace {

TEST(FillPredictions, AppliesInterceptAndSlopesToEveryRow) {
    std::vector<PredictionPair> out{{9, 9}};
    fillPredictions({1, 2}, Matrix{{1, 2}, {3, 4}}, {0.5, 1, -1}, out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].trueValue, 1);
    EXPECT_EQ(out[0].predictedValue, -0.5);
    EXPECT_EQ(out[1].predictedValue, -0.5);
}

TEST(FillPredictions, NeverReadsWhatDoesNotExist) {
    std::vector<PredictionPair> out;
    fillPredictions({1, 2}, Matrix{{1, 2}, {3}}, {1, 1, 1}, out);  // short row: missing value counts as 0
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[1].predictedValue, 4);
    fillPredictions({1}, Matrix{{1}, {2}}, {1, 1}, out);  // rows without a target are left out
    EXPECT_EQ(out.size(), 1u);
    fillPredictions({1}, Matrix{{1}}, {}, out);  // no model
    EXPECT_TRUE(out.empty());
    fillPredictions({1}, Matrix{}, {1}, out);
    EXPECT_TRUE(out.empty());
}

TEST(FillPredictions, WithoutTheMemoryForTheNewListKeepsTheOldOne) {
    std::vector<PredictionPair> out{{9, 8}};
    {
        const test::FailingAllocation failing(1);
        EXPECT_THROW(fillPredictions({1, 2}, Matrix{{1}, {2}}, {1, 1}, out), std::bad_alloc);
    }
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].trueValue, 9);
    EXPECT_EQ(out[0].predictedValue, 8);
}

}  // namespace
}  // namespace matfit
