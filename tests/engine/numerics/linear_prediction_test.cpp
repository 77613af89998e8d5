#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "engine/numerics/linear_prediction.h"

namespace matfit {
namespace {

TEST(LinearPrediction, ExactRowsAnswerOnlyTheirOwnLengthAndPaddedRowsAnyLength) {
    const double nan = std::nan("");
    struct Case {
        std::vector<double> coefficients;
        std::vector<double> row;
        double exact;
        double padded;
    };
    const Case cases[] = {
        {{1, 2, 3}, {10, 20}, 81, 81},
        {{1, 2, 3}, {10}, nan, 21},          // short row: the missing value adds nothing
        {{1, 2, 3}, {10, 20, 30}, nan, 81},  // long row: the extra value is ignored
        {{5}, {}, 5, 5},
        {{}, {10}, nan, 0},
        {{1e16, 1, -1e16}, {1, 1}, 0, 0},  // terms added in feature order: 1e16 + 1 rounds to 1e16
    };
    for (const Case& c : cases) {
        const double exact = predictExactRow(c.coefficients, c.row);
        if (std::isnan(c.exact)) {
            EXPECT_TRUE(std::isnan(exact)) << c.row.size();
        } else {
            EXPECT_EQ(exact, c.exact) << c.row.size();
        }
        EXPECT_EQ(predictZeroPaddedRow(c.coefficients, c.row), c.padded) << c.row.size();
    }
}

}  // namespace
}  // namespace matfit
