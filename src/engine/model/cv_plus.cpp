#include "engine/model/cv_plus.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "engine/numerics/linear_prediction.h"

namespace matfit {
namespace {

/// Below this many candidates left, the selection sorts them instead of halving further.
constexpr std::size_t kGatherBelow = 32;

/// How many of `values`[begin, end) have offset + value below `bound` (`orEqual`: at most
/// `bound`). The sums are compared as rounded, so the count is that of the very values
/// the bounds are chosen among; rounding keeps them ascending with `values`.
std::size_t countShiftedBelow(const std::vector<double>& values, std::size_t begin, std::size_t end, double offset,
                              double bound, bool orEqual) {
    const auto first = values.begin() + static_cast<std::ptrdiff_t>(begin);
    const auto last = values.begin() + static_cast<std::ptrdiff_t>(end);
    const auto at = orEqual ? std::partition_point(first, last, [&](double s) { return offset + s <= bound; })
                            : std::partition_point(first, last, [&](double s) { return offset + s < bound; });
    return static_cast<std::size_t>(at - values.begin());
}

}  // namespace

std::optional<std::int64_t> levelInMillionths(double level) {
    if (!(level > 0.0 && level < 1.0)) return std::nullopt;
    const double scaled = level * static_cast<double>(kLevelScale);
    const double whole = std::round(scaled);
    if (std::abs(scaled - whole) > 1e-6 || whole < 1 || whole >= static_cast<double>(kLevelScale)) return std::nullopt;
    return static_cast<std::int64_t>(whole);
}

std::string levelText(std::int64_t level) {
    constexpr std::int64_t kPerPercent = kLevelScale / 100;
    std::string text = std::to_string(level / kPerPercent);
    if (std::int64_t rest = level % kPerPercent; rest != 0) {
        std::string decimals = std::to_string(rest + kPerPercent).substr(1);  // leading zeros kept
        decimals.erase(decimals.find_last_not_of('0') + 1);
        text += "." + decimals;
    }
    return text + "%";
}

IntervalRanks intervalRanks(std::size_t n, std::int64_t level) {
    const auto count = static_cast<std::int64_t>(n) + 1;
    return {(kLevelScale - level) * count / kLevelScale, (level * count + kLevelScale - 1) / kLevelScale};
}

CvPlusIntervals::CvPlusIntervals(std::vector<FoldModel> folds, std::int64_t level) {
    for (FoldModel& fold : folds) {
        if (fold.absResiduals.empty() || fold.coefficients.empty()) continue;
        pooled_.insert(pooled_.end(), fold.absResiduals.begin(), fold.absResiduals.end());
        folds_.push_back(std::move(fold));
    }
    folds_.resize(std::min(folds_.size(), kMaxFoldModels));
    std::sort(pooled_.begin(), pooled_.end());
    ranks_ = intervalRanks(pooled_.size(), level);
}

double CvPlusIntervals::kthSmallestShifted(const double* offsets, std::int64_t rank) const {
    const std::size_t k = folds_.size();
    // Every value offset + s lies between (smallest offset) + s and (largest offset) + s,
    // rounding included, so the rank-th smallest of them lies between the rank-th
    // smallest of those two shifts of all residuals: only values in that window can be it.
    const auto [lowest, highest] = std::minmax_element(offsets, offsets + k);
    const double residual = pooled_[static_cast<std::size_t>(rank - 1)];
    const double windowLow = *lowest + residual;
    const double windowHigh = *highest + residual;
    std::array<std::size_t, kMaxFoldModels> begin{};
    std::array<std::size_t, kMaxFoldModels> end{};
    std::int64_t wanted = rank;  // rank among the values still in the ranges
    for (std::size_t f = 0; f < k; ++f) {
        const std::vector<double>& s = folds_[f].absResiduals;
        begin[f] = countShiftedBelow(s, 0, s.size(), offsets[f], windowLow, false);
        end[f] = countShiftedBelow(s, begin[f], s.size(), offsets[f], windowHigh, true);
        wanted -= static_cast<std::int64_t>(begin[f]);
    }
    // Halving: the middle of the longest range is the pivot; its rank among the ranges
    // says on which side the answer lies, and that range at least halves.
    for (;;) {
        std::size_t left = 0;
        std::size_t longest = 0;
        for (std::size_t f = 0; f < k; ++f) {
            left += end[f] - begin[f];
            if (end[f] - begin[f] > end[longest] - begin[longest]) longest = f;
        }
        if (left <= kGatherBelow) break;
        const double pivot = offsets[longest] + folds_[longest].absResiduals[(begin[longest] + end[longest]) / 2];
        std::array<std::size_t, kMaxFoldModels> below{};
        std::array<std::size_t, kMaxFoldModels> upTo{};
        std::int64_t countBelow = 0;
        std::int64_t countUpTo = 0;
        for (std::size_t f = 0; f < k; ++f) {
            const std::vector<double>& s = folds_[f].absResiduals;
            below[f] = countShiftedBelow(s, begin[f], end[f], offsets[f], pivot, false);
            upTo[f] = countShiftedBelow(s, below[f], end[f], offsets[f], pivot, true);
            countBelow += static_cast<std::int64_t>(below[f] - begin[f]);
            countUpTo += static_cast<std::int64_t>(upTo[f] - begin[f]);
        }
        if (wanted <= countBelow) {
            std::copy(below.begin(), below.begin() + static_cast<std::ptrdiff_t>(k), end.begin());
        } else if (wanted <= countUpTo) {
            return pivot;
        } else {
            wanted -= countUpTo;
            std::copy(upTo.begin(), upTo.begin() + static_cast<std::ptrdiff_t>(k), begin.begin());
        }
    }
    std::array<double, kGatherBelow> candidates{};
    std::size_t count = 0;
    for (std::size_t f = 0; f < k; ++f) {
        for (std::size_t j = begin[f]; j < end[f]; ++j) candidates[count++] = offsets[f] + folds_[f].absResiduals[j];
    }
    const auto nth = candidates.begin() + (wanted - 1);
    std::nth_element(candidates.begin(), nth, candidates.begin() + static_cast<std::ptrdiff_t>(count));
    return *nth;
}

PredictionInterval CvPlusIntervals::at(const double* x) const {
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    const std::size_t k = folds_.size();
    std::array<double, kMaxFoldModels> predicted{};
    std::array<double, kMaxFoldModels> negated{};
    for (std::size_t f = 0; f < k; ++f) {
        predicted[f] = linearPrediction(folds_[f].coefficients, x);
        if (!std::isfinite(predicted[f])) {
            const double nan = std::numeric_limits<double>::quiet_NaN();
            return {nan, nan};
        }
        negated[f] = -predicted[f];
    }
    const auto n = static_cast<std::int64_t>(samples());
    // The lower bound, the r-th smallest of μ − s = −(μ' + s) with μ' = −μ, is minus the
    // (n − r + 1)-th smallest of μ' + s: rounding to nearest is the same either side of 0.
    const double lower = ranks_.lower < 1 ? -kInfinity : -kthSmallestShifted(negated.data(), n - ranks_.lower + 1);
    const double upper = ranks_.upper > n ? kInfinity : kthSmallestShifted(predicted.data(), ranks_.upper);
    return {lower, upper};
}

}  // namespace matfit
