/*
 * Checks the straight-line fit against values worked by hand, and that input without a defined
 * line or R² is refused with the outputs untouched.
 */
#include <vector>

#include <gtest/gtest.h>

#include "legacy/line_fit.h"

namespace matfit {
namespace {

TEST(LineFit, FitsTheLeastSquaresLineAndItsR2) {
    double slope = 0.0;
    double intercept = 0.0;
    double r2 = 0.0;
    ASSERT_TRUE(fitLine({1, 2, 3, 4, 5}, {2.2, 2.8, 3.6, 4.5, 5.1}, slope, intercept, r2));
    // Sxy = 7.5, Sxx = 10, SSres = 0.027, SStot = 5.652.
    EXPECT_NEAR(slope, 0.75, 1e-12);
    // The line passes through the means: 3.64 - 0.75 × 3 = 1.39.
    EXPECT_NEAR(intercept, 1.39, 1e-12);
    EXPECT_NEAR(r2, 1.0 - 0.027 / 5.652, 1e-12);

    // These points lie exactly on y = 1 - 2x, so R² is 1.
    ASSERT_TRUE(fitLine({-1, 0, 2}, {3, 1, -3}, slope, intercept, r2));
    EXPECT_NEAR(slope, -2.0, 1e-12);
    EXPECT_NEAR(intercept, 1.0, 1e-12);
    EXPECT_NEAR(r2, 1.0, 1e-12);
}

TEST(LineFit, RefusesTooFewPointsMismatchedLengthsAndConstantData) {
    struct Case {
        const char* what;
        std::vector<double> x;
        std::vector<double> y;
    };
    const Case cases[] = {
        {"one point", {1}, {2}},
        {"no points", {}, {}},
        {"y shorter than x", {1, 2, 3}, {1, 2}},
        {"constant x", {5, 5, 5}, {1, 2, 3}},
        {"constant y", {1, 2, 3}, {4, 4, 4}},
    };
    for (const Case& c : cases) {
        // The -7 markers reveal any write by a refused fit. Constant x makes Sxx zero and constant
        // y makes SStot zero, and the slope and R² divide by these.
        double slope = -7.0;
        double intercept = -7.0;
        double r2 = -7.0;
        EXPECT_FALSE(fitLine(c.x, c.y, slope, intercept, r2)) << c.what;
        EXPECT_EQ(slope, -7.0) << c.what;
        EXPECT_EQ(intercept, -7.0) << c.what;
        EXPECT_EQ(r2, -7.0) << c.what;
    }
}

}  // namespace
}  // namespace matfit
