#pragma once
// The inner loops of the fit and the λ search, where nearly all of their time goes.
// Every result element adds its terms one after another in a fixed order, exactly as
// the plain matrix products do, so blocking and vector instructions change nothing in
// the results.
#include <cstddef>

namespace matfit {

/// Rows processed together by addRowsToGram.
inline constexpr std::size_t kGramRowBlock = 8;

/// Adds `count` (≤ kGramRowBlock) rows d[r] of D (q values each, standardised targets
/// ys[r]) to rows [first, last) of the upper triangle of DᵀD (row pointers gram[a]) and
/// to rhs[a] = Dᵀys, in row order. O(count·q·(last − first)).
void addRowsToGram(const double* const* d, const double* ys, std::size_t count, std::size_t q, std::size_t first,
                   std::size_t last, double* const* gram, double* rhs);

/// Columns addColumnSums adds at once: a cache line of doubles.
inline constexpr std::size_t kColumnSpan = 8;

/// Adds to sums[j], j < width ≤ kColumnSpan, the values rows[r][first + j] of `count`
/// rows, r ascending; with `mean`, their squared deviations (value − mean[j])² instead.
void addColumnSums(const double* const* rows, std::size_t count, std::size_t first, std::size_t width,
                   const double* mean, double* sums);

/// Candidates evaluated together by predictCandidates.
inline constexpr std::size_t kCandidateGroup = 8;
/// Rows evaluated together by predictCandidates.
inline constexpr std::size_t kPredictRowBlock = 4;

/// sums[r·kCandidateGroup + c] = b[c] + Σ_j b[(j+1)·kCandidateGroup + c] · z[r·p + j] for
/// `rows` (≤ kPredictRowBlock) standardised rows z and a group of candidates whose
/// coefficients b are stored coefficient-major, j ascending. Each sum is linearPrediction
/// of one candidate to the bit (same terms, same order); it is not called per row and
/// candidate because the grouped vector sums are what keeps the λ search fast.
void predictCandidates(const double* z, std::size_t p, std::size_t rows, const double* b, double* sums);

}  // namespace matfit
