// CV+ prediction intervals: the formula on a table worked by hand, the ranks in whole
// numbers, and the fast selection against sorting every shifted residual.
#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

#include <gtest/gtest.h>

#include "engine/model/cv_plus.h"

namespace matfit {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

TEST(CvPlus, GivesTheIntervalsOfATableWorkedByHand) {
    // Two folds, one feature:
    //   fold A: μ_A(x) = 1 + 2x, held-out |R| = 0.5, 1, 3
    //   fold B: μ_B(x) = 2 + x,  held-out |R| = 0.25, 2          n = 5
    // At x = 2: μ_A = 5, μ_B = 4.
    //   μ − |R|: A 4.5, 4, 2; B 3.75, 2   sorted 2, 2, 3.75, 4, 4.5
    //   μ + |R|: A 5.5, 6, 8; B 4.25, 6   sorted 4.25, 5.5, 6, 6, 8
    // Level 50 %: ⌊0.5·6⌋ = 3 and ⌈0.5·6⌉ = 3 → [3.75, 6].
    // Level 80 %: ⌊0.2·6⌋ = 1 and ⌈0.8·6⌉ = ⌈4.8⌉ = 5 → [2, 8].
    // Level 90 %: ⌊0.1·6⌋ = 0 < 1 and ⌈0.9·6⌉ = ⌈5.4⌉ = 6 > 5 → (−∞, +∞).
    const std::vector<FoldModel> folds{{{1.0, 2.0}, {0.5, 1.0, 3.0}}, {{2.0, 1.0}, {0.25, 2.0}}};
    const double x = 2.0;
    struct Case {
        std::int64_t level;
        double lower;
        double upper;
    };
    for (const Case c : {Case{500'000, 3.75, 6.0}, Case{800'000, 2.0, 8.0}, Case{900'000, -kInfinity, kInfinity}}) {
        SCOPED_TRACE(c.level);
        const CvPlusIntervals intervals(folds, c.level);
        const PredictionInterval interval = intervals.at(&x);
        EXPECT_EQ(interval.lower, c.lower);
        EXPECT_EQ(interval.upper, c.upper);
        EXPECT_EQ(intervals.unbounded(), std::isinf(c.lower));
    }
}

TEST(CvPlus, RanksAreWholeNumberArithmetic) {
    struct Case {
        std::size_t n;
        std::int64_t level;
        IntervalRanks ranks;
    };
    const Case cases[] = {
        {19, 900'000, {2, 18}},  // 0.1 · 20 is 2 exactly; (1 − 0.9) · 20 in doubles is below 2
        {19, 950'000, {1, 19}},  // the fewest samples that bound a 95 % interval
        {18, 950'000, {0, 19}},  // one fewer: both ends unbounded
        {99, 950'000, {5, 95}},
        {100'000, 950'000, {5000, 95'001}},
        {5, 500'000, {3, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.n) + " at " + std::to_string(c.level));
        const IntervalRanks ranks = intervalRanks(c.n, c.level);
        EXPECT_EQ(ranks.lower, c.ranks.lower);
        EXPECT_EQ(ranks.upper, c.ranks.upper);
    }
}

TEST(CvPlus, LevelsAreFractionsWithAtMostSixDecimals) {
    struct Case {
        double level;
        std::optional<std::int64_t> millionths;
        const char* shown;
    };
    const Case cases[] = {
        {0.95, 950'000, "95%"},       {0.9, 900'000, "90%"},   {0.995, 995'000, "99.5%"},
        {0.999999, 999'999, "99.9999%"}, {0.000001, 1, "0.0001%"}, {0.5, 500'000, "50%"},
        {0.0, std::nullopt, ""},      {1.0, std::nullopt, ""}, {95.0, std::nullopt, ""},
        {-0.5, std::nullopt, ""},     {0.9999995, std::nullopt, ""},
        {std::numeric_limits<double>::quiet_NaN(), std::nullopt, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        EXPECT_EQ(levelInMillionths(c.level), c.millionths);
        if (c.millionths) {
            EXPECT_EQ(levelText(*c.millionths), c.shown);
        }
    }
}

/// The bounds as the formula states them: every shifted residual built and sorted.
PredictionInterval sortedEverything(const std::vector<FoldModel>& folds, double x, std::int64_t level) {
    std::vector<double> lower;
    std::vector<double> upper;
    for (const FoldModel& fold : folds) {
        const double predicted = fold.coefficients[0] + fold.coefficients[1] * x;
        for (const double s : fold.absResiduals) {
            lower.push_back(predicted - s);
            upper.push_back(predicted + s);
        }
    }
    std::sort(lower.begin(), lower.end());
    std::sort(upper.begin(), upper.end());
    const IntervalRanks ranks = intervalRanks(lower.size(), level);
    const auto n = static_cast<std::int64_t>(lower.size());
    return {ranks.lower < 1 ? -kInfinity : lower[static_cast<std::size_t>(ranks.lower - 1)],
            ranks.upper > n ? kInfinity : upper[static_cast<std::size_t>(ranks.upper - 1)]};
}

TEST(CvPlus, SelectionEqualsSortingEveryShiftedResidual) {
    std::mt19937_64 random(2026);
    // Residuals from few distinct values give ties; fold predictions far apart (wide
    // extrapolation) leave the selection its longest search, close ones its shortest.
    for (const std::size_t foldSize : {1, 3, 7, 40, 700}) {
        for (const double spread : {0.0, 0.01, 1.0, 100.0}) {
            std::vector<FoldModel> folds(5);
            for (std::size_t f = 0; f < folds.size(); ++f) {
                std::uniform_real_distribution<double> coefficient(-spread, spread);
                folds[f].coefficients = {coefficient(random), 1.0 + coefficient(random)};
                std::uniform_int_distribution<int> step(0, 50);
                for (std::size_t i = 0; i < foldSize + f; ++i) folds[f].absResiduals.push_back(step(random) * 0.1);
                std::sort(folds[f].absResiduals.begin(), folds[f].absResiduals.end());
            }
            for (const std::int64_t level : {std::int64_t{1}, std::int64_t{500'000}, std::int64_t{900'000},
                                             std::int64_t{950'000}, std::int64_t{999'999}}) {
                const CvPlusIntervals intervals(folds, level);
                for (const double x : {-3.0, 0.0, 0.7, 12.5}) {
                    SCOPED_TRACE(std::to_string(foldSize) + " rows a fold, spread " + std::to_string(spread) +
                                 ", level " + std::to_string(level) + ", x " + std::to_string(x));
                    const PredictionInterval expected = sortedEverything(folds, x, level);
                    const PredictionInterval interval = intervals.at(&x);
                    EXPECT_EQ(interval.lower, expected.lower);
                    EXPECT_EQ(interval.upper, expected.upper);
                }
            }
        }
    }
}

TEST(CvPlus, LeavesOutFoldsWithoutResidualsAndARecipeNoFoldCanPredictGetsNaN) {
    const std::vector<FoldModel> folds{{{1.0, 2.0}, {0.5, 1.0, 3.0}}, {{2.0, 1.0}, {}}};
    const CvPlusIntervals intervals(folds, 500'000);
    EXPECT_EQ(intervals.samples(), 3u);
    const double x = 1e308;
    const PredictionInterval interval = intervals.at(&x);
    EXPECT_TRUE(std::isnan(interval.lower));
    EXPECT_TRUE(std::isnan(interval.upper));
}

}  // namespace
}  // namespace matfit
