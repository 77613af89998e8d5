#include "engine/numerics/fit_loops.h"

#include "engine/platform/double4.h"
#include "engine/platform/vector_clones.h"

namespace matfit {

MATFIT_VECTOR_CLONES
void addRowsToGram(const double* const* d, const double* ys, std::size_t count, std::size_t q, std::size_t first,
                   std::size_t last, double* const* gram, double* rhs) {
    for (std::size_t a = first; a < last; ++a) {
        double* g = gram[a];
        if (count == kGramRowBlock) {
            double da[kGramRowBlock];
            for (std::size_t r = 0; r < kGramRowBlock; ++r) da[r] = d[r][a];
            for (std::size_t b = a; b < q; ++b) {
                double v = g[b];
                for (std::size_t r = 0; r < kGramRowBlock; ++r) v += da[r] * d[r][b];
                g[b] = v;
            }
        } else {
            for (std::size_t r = 0; r < count; ++r) {
                const double da = d[r][a];
                for (std::size_t b = a; b < q; ++b) g[b] += da * d[r][b];
            }
        }
    }
    // Row by row over the band's entries of Dᵀys, which advance side by side in vector
    // lanes instead of one chain of additions per entry.
    for (std::size_t r = 0; r < count; ++r) {
        const double* row = d[r];
        const double target = ys[r];
        for (std::size_t a = first; a < last; ++a) rhs[a] += row[a] * target;
    }
}

namespace {

/// addColumnSums of a width known when compiled: the sums stay in registers while the
/// rows pass.
template <std::size_t width>
inline void addSpanSums(const double* const* rows, std::size_t count, std::size_t first, const double* mean,
                        double* sums) {
    double s[width];
    for (std::size_t j = 0; j < width; ++j) s[j] = sums[j];
    if (mean) {
        double m[width];
        for (std::size_t j = 0; j < width; ++j) m[j] = mean[j];
        for (std::size_t r = 0; r < count; ++r) {
            const double* values = rows[r] + first;
            for (std::size_t j = 0; j < width; ++j) {
                const double d = values[j] - m[j];
                s[j] += d * d;
            }
        }
    } else {
        for (std::size_t r = 0; r < count; ++r) {
            const double* values = rows[r] + first;
            for (std::size_t j = 0; j < width; ++j) s[j] += values[j];
        }
    }
    for (std::size_t j = 0; j < width; ++j) sums[j] = s[j];
}

}  // namespace

MATFIT_VECTOR_CLONES
void addColumnSums(const double* const* rows, std::size_t count, std::size_t first, std::size_t width,
                   const double* mean, double* sums) {
    if (width == kColumnSpan) {
        addSpanSums<kColumnSpan>(rows, count, first, mean, sums);
        return;
    }
    for (std::size_t j = 0; j < width; ++j) addSpanSums<1>(rows, count, first + j, mean ? mean + j : nullptr, sums + j);
}

MATFIT_VECTOR_CLONES
void predictCandidates(const double* z, std::size_t p, std::size_t rows, const double* b, double* sums) {
    constexpr std::size_t kGroup = kCandidateGroup;
    if (rows == kPredictRowBlock) {
        // Each row's eight sums are two Double4 values: 8 registers for the block.
        static_assert(kGroup == 8);
        Double4 low[kPredictRowBlock];
        Double4 high[kPredictRowBlock];
        for (std::size_t r = 0; r < kPredictRowBlock; ++r) {
            loadDouble4(low[r], b);
            loadDouble4(high[r], b + 4);
        }
        for (std::size_t j = 0; j < p; ++j) {
            Double4 bLow;
            Double4 bHigh;
            loadDouble4(bLow, b + (j + 1) * kGroup);
            loadDouble4(bHigh, b + (j + 1) * kGroup + 4);
            for (std::size_t r = 0; r < kPredictRowBlock; ++r) {
                const double zr = z[r * p + j];
                low[r] += bLow * zr;
                high[r] += bHigh * zr;
            }
        }
        for (std::size_t r = 0; r < kPredictRowBlock; ++r) {
            storeDouble4(sums + r * kGroup, low[r]);
            storeDouble4(sums + r * kGroup + 4, high[r]);
        }
        return;
    }
    for (std::size_t r = 0; r < rows; ++r) {
        double s[kGroup];
        for (std::size_t c = 0; c < kGroup; ++c) s[c] = b[c];
        for (std::size_t j = 0; j < p; ++j) {
            for (std::size_t c = 0; c < kGroup; ++c) s[c] += b[(j + 1) * kGroup + c] * z[r * p + j];
        }
        for (std::size_t c = 0; c < kGroup; ++c) sums[r * kGroup + c] = s[c];
    }
}

}  // namespace matfit
