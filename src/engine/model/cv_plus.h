#pragma once
// Prediction intervals by cross-validation+ (CV+, the K-fold form of the jackknife+ of
// Barber, Candès, Ramdas and Tibshirani, 2021). For a new recipe x and level 1 − α over n
// training samples, the interval is
//   [ the ⌊α(n+1)⌋-th smallest of μ₋ₖ₍ᵢ₎(x) − |Rᵢ|,  the ⌈(1−α)(n+1)⌉-th smallest of μ₋ₖ₍ᵢ₎(x) + |Rᵢ| ]
// where μ₋ₖ₍ᵢ₎ is the model fitted without sample i's fold and Rᵢ = yᵢ − μ₋ₖ₍ᵢ₎(xᵢ). Below
// rank 1 the lower bound is −∞, above rank n the upper bound +∞: with fewer than
// 1/α − 1 samples (19 at 95 %) the data cannot bound a prediction at that level.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace matfit {

/// One cross-validation fold's model at the chosen λ, with the residuals of the rows it held out.
struct FoldModel {
    std::vector<double> coefficients;  ///< intercept first, then one slope per feature, data units
    std::vector<double> absResiduals;  ///< |yᵢ − μ₋ₖ(xᵢ)| of the fold's held-out rows, ascending
};

/// Folds a set of intervals may have: the fit makes 5; a file with more is refused, so a
/// hostile one cannot make every recipe cost thousands of fold predictions.
inline constexpr std::size_t kMaxFoldModels = 64;

/// Levels in millionths (950000 = 95 %): the ranks ⌊α(n+1)⌋ and ⌈(1−α)(n+1)⌉ are then
/// whole-number arithmetic, where 1 − 0.9 in doubles would put ⌊0.1 · 20⌋ at 1.
inline constexpr std::int64_t kLevelScale = 1'000'000;
inline constexpr std::int64_t kDefaultIntervalLevel = 950'000;

/// `level` (a fraction such as 0.95) in millionths; empty unless 0 < level < 1 with at
/// most six decimals.
std::optional<std::int64_t> levelInMillionths(double level);

/// The level as the prediction file and the log name it: "95%", "99.5%".
std::string levelText(std::int64_t level);

/// 1-based ranks of the bounds among n values; lower < 1 means −∞, upper > n means +∞.
struct IntervalRanks {
    std::int64_t lower = 0;
    std::int64_t upper = 0;
};
IntervalRanks intervalRanks(std::size_t n, std::int64_t level);

struct PredictionInterval {
    double lower = 0.0;  ///< −∞ when the samples are too few for the level; NaN for a recipe a fold cannot predict
    double upper = 0.0;  ///< +∞ likewise
};

/// The CV+ intervals of a set of fold models at one level. Each interval costs one
/// prediction per fold and, per bound, a selection over the folds' sorted residual lists
/// shifted by those predictions (O(K·log n) binary searches, K folds), never the K·n values.
class CvPlusIntervals {
public:
    /// `folds` hold coefficients of one length and sorted residuals (as the fit and the
    /// model file reader give them); folds without residuals are left out.
    CvPlusIntervals(std::vector<FoldModel> folds, std::int64_t level);

    /// The interval at the recipe `x` (one value per feature).
    PredictionInterval at(const double* x) const;

    std::size_t samples() const { return pooled_.size(); }
    IntervalRanks ranks() const { return ranks_; }
    bool unbounded() const { return ranks_.lower < 1 || ranks_.upper > static_cast<std::int64_t>(samples()); }

private:
    /// The rank-th smallest (1-based, 1 ≤ rank ≤ n) of offsets[k] + s over every s of fold k.
    double kthSmallestShifted(const double* offsets, std::int64_t rank) const;

    std::vector<FoldModel> folds_;
    std::vector<double> pooled_;  ///< every fold's residuals, ascending
    IntervalRanks ranks_;
};

}  // namespace matfit
