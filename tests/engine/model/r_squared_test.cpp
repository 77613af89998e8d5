// R² from its sums: the plain figure and the in-sample one kept within [0, 1].
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "engine/model/r_squared.h"

namespace matfit {
namespace {

TEST(RSquared, PlainFigureAndInSampleShare) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char* what;
        double ssRes, ssTot;
        double plain;  // NaN where rSquared gives NaN
        double inSample;
    } cases[] = {
        {"perfect fit", 0, 2, 1, 1},
        {"part explained", 0.5, 2, 0.75, 0.75},
        {"as good as the mean", 2, 2, 0, 0},
        {"worse than the mean", 8, 2, -3, 0},
        // Callers test for targets without spread first: the bare quotient means nothing.
        {"constant targets, exact fit", 0, 0, nan, 1},
        {"constant targets, residuals", 1, 0, -inf, 0},
        {"infinite sums", inf, inf, nan, 1},
        {"NaN sum", nan, 2, nan, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (std::isnan(c.plain)) {
            EXPECT_TRUE(std::isnan(rSquared(c.ssRes, c.ssTot)));
        } else {
            EXPECT_EQ(rSquared(c.ssRes, c.ssTot), c.plain);
        }
        EXPECT_EQ(inSampleRSquared(c.ssRes, c.ssTot), c.inSample);
    }
}

}  // namespace
}  // namespace matfit
