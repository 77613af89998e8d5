#include "engine/model/applicability_domain.h"

#include <lapacke.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/model/model_checks.h"
#include "engine/numerics/parallel.h"
#include "engine/numerics/positive_definite.h"
#include "engine/numerics/ridge_equations.h"
#include "engine/numerics/standardized_normal_equations.h"
#include "engine/platform/double4.h"
#include "engine/platform/vector_clones.h"
#include "engine/text/number_text.h"

namespace matfit {
namespace {

constexpr std::string_view kInside = "是";
constexpr std::string_view kOutside = "否：";

/// Relative slack on the comparisons: the inverse read back from a file, or summed in
/// another order, moves a training row's own leverage or total by a few ulps.
constexpr double kRelativeTolerance = 1e-9;

// Leverages are worked out for up to kLeverageRows recipes at once, kLeverageSpan
// entries of A⁻¹z at a time: each stretch of A⁻¹ read from memory serves them all (wide
// data have an inverse of tens of megabytes).
constexpr std::size_t kLeverageRows = 32;
constexpr std::size_t kLeverageSpan = 256;
/// Rows of the inverse whose span all recipes of a group add before the next: 64 rows of
/// a span, 128 KB, stay in the core's cache.
constexpr std::size_t kLeverageTerms = 64;

/// The terms j ∈ [j0, j1) of A⁻¹z that are added to the sums of every recipe of a group
/// before the next stretch of the inverse's rows is read: the stretch (its rows' span of
/// entries) stays in the cache meanwhile.
struct TermRange {
    std::size_t j0;
    std::size_t j1;
};

/// Adds to entries [i0, i0 + 4·vectors) of A⁻¹z of `rows` recipes (their sums at `sums`,
/// a recipe's `stride` apart) the terms A⁻¹_ij·z_j, j ascending over `terms`, for
/// standardised rows z (p apart). The sums stay in vector registers while j advances: as
/// many independent chains of additions as the processor keeps busy at once.
template <std::size_t rows, std::size_t vectors>
inline void addInverseTimesZ(const double* inverse, std::size_t p, TermRange terms, const double* z, std::size_t i0,
                             double* sums, std::size_t stride) {
    Double4 v[rows][vectors];
    for (std::size_t r = 0; r < rows; ++r)
        for (std::size_t l = 0; l < vectors; ++l) loadDouble4(v[r][l], sums + r * stride + 4 * l);
    for (std::size_t j = terms.j0; j < terms.j1; ++j) {
        Double4 column[vectors];
        for (std::size_t l = 0; l < vectors; ++l) loadDouble4(column[l], inverse + j * p + i0 + 4 * l);
        for (std::size_t r = 0; r < rows; ++r) {
            const double zj = z[r * p + j];
            for (std::size_t l = 0; l < vectors; ++l) v[r][l] += column[l] * zj;
        }
    }
    for (std::size_t r = 0; r < rows; ++r)
        for (std::size_t l = 0; l < vectors; ++l) storeDouble4(sums + r * stride + 4 * l, v[r][l]);
}

/// The same for one entry at a time, for the last entries of a span.
template <std::size_t rows>
inline void addInverseTimesZEntry(const double* inverse, std::size_t p, TermRange terms, const double* z, std::size_t i,
                                  double* sums, std::size_t stride) {
    for (std::size_t r = 0; r < rows; ++r) {
        double v = sums[r * stride];
        for (std::size_t j = terms.j0; j < terms.j1; ++j) v += inverse[j * p + i] * z[r * p + j];
        sums[r * stride] = v;
    }
}

/// addInverseTimesZ over entries [first, first + span) of `rows` recipes, in tiles of
/// entries whose sums, the stretch of A⁻¹ and each recipe's z_j fit the 16 vector registers.
template <std::size_t rows>
inline void addInverseTimesZSpan(const double* inverse, std::size_t p, TermRange terms, const double* z,
                                 std::size_t first, std::size_t span, double* sums, std::size_t stride) {
    constexpr std::size_t kVectors = rows == 1 ? 4 : 2;
    std::size_t i = 0;
    for (; i + 4 * kVectors <= span; i += 4 * kVectors)
        addInverseTimesZ<rows, kVectors>(inverse, p, terms, z, first + i, sums + i, stride);
    for (; i + 4 <= span; i += 4) addInverseTimesZ<rows, 1>(inverse, p, terms, z, first + i, sums + i, stride);
    for (; i < span; ++i) addInverseTimesZEntry<rows>(inverse, p, terms, z, first + i, sums + i, stride);
}

/// The leverages of `count` (≤ kLeverageRows) recipes x[r] into h[r]. Each entry of A⁻¹z
/// adds A⁻¹_ij·z_j in ascending j and each leverage z_i·(A⁻¹z)_i in ascending i, whatever
/// the grouping; the inverse is symmetric to the bit, so its row j holds the column
/// A⁻¹_·j and a stretch of entries advances together, in vector lanes.
MATFIT_VECTOR_CLONES
void leveragesOf(const ApplicabilityDomain& domain, const double* const* x, std::size_t count, double* h) {
    constexpr std::size_t kRowsAtOnce = 4;
    const std::size_t p = domain.mean.size();
    const std::size_t stride = std::min(kLeverageSpan, p);
    std::vector<double> z(count * p);
    std::vector<double> inverseZ(count * stride);
    for (std::size_t r = 0; r < count; ++r) {
        for (std::size_t j = 0; j < p; ++j) z[r * p + j] = (x[r][j] - domain.mean[j]) / domain.deviation[j];
        h[r] = 0.0;
    }
    for (std::size_t first = 0; first < p; first += kLeverageSpan) {
        const std::size_t span = std::min(kLeverageSpan, p - first);
        std::fill(inverseZ.begin(), inverseZ.end(), 0.0);
        const double* inverse = domain.inverse.data();
        for (std::size_t j0 = 0; j0 < p; j0 += kLeverageTerms) {
            const TermRange terms{j0, std::min(p, j0 + kLeverageTerms)};
            std::size_t r = 0;
            for (; r + kRowsAtOnce <= count; r += kRowsAtOnce) {
                addInverseTimesZSpan<kRowsAtOnce>(inverse, p, terms, z.data() + r * p, first, span,
                                                  inverseZ.data() + r * stride, stride);
            }
            for (; r < count; ++r) {
                addInverseTimesZSpan<1>(inverse, p, terms, z.data() + r * p, first, span, inverseZ.data() + r * stride,
                                        stride);
            }
        }
        for (std::size_t row = 0; row < count; ++row)
            for (std::size_t i = 0; i < span; ++i) h[row] += z[row * p + first + i] * inverseZ[row * stride + i];
    }
}

// Rows whose products one pass over a tile of ZᵀZ adds, each entry loaded and stored
// once for all of them.
constexpr std::size_t kGramRows = 8;

/// Adds to the tile rows [i0, i1) × columns [j0, j1) of `gram` (row-major, p × p; with
/// `diagonal`, only its entries j ≤ i) the products zi[r][i − i0]·zj[r][j − j0] of
/// `count` (≤ kGramRows) rows, r ascending: each entry adds them one after another in
/// row order. Rows of zi and zj are `width` apart.
MATFIT_VECTOR_CLONES
void addTileRows(const double* zi, const double* zj, std::size_t width, std::size_t count, std::size_t p,
                 std::size_t i0, std::size_t i1, std::size_t j0, std::size_t j1, bool diagonal, double* gram) {
    for (std::size_t i = i0; i < i1; ++i) {
        double* g = gram + i * p;
        const std::size_t end = diagonal ? i + 1 : j1;
        if (count == kGramRows) {
            double zr[kGramRows];
            for (std::size_t r = 0; r < kGramRows; ++r) zr[r] = zi[r * width + i - i0];
            for (std::size_t j = j0; j < end; ++j) {
                double v = g[j];
                for (std::size_t r = 0; r < kGramRows; ++r) v += zr[r] * zj[r * width + j - j0];
                g[j] = v;
            }
            continue;
        }
        for (std::size_t r = 0; r < count; ++r) {
            const double z = zi[r * width + i - i0];
            for (std::size_t j = j0; j < end; ++j) g[j] += z * zj[r * width + j - j0];
        }
    }
}

/// ZᵀZ's lower triangle (row-major, p × p) of data narrower than the BLAS forms, added
/// into `gram`. The triangle is cut into square tiles, each a task that walks every row
/// and standardises the values it needs, and each entry adds its products in row order.
void addStandardizedGram(const Matrix& rows, const Scaling& scaling, std::vector<double>& gram) {
    const std::size_t p = scaling.mean.size();
    // About a dozen tiles for the cores.
    constexpr std::size_t kMinTile = 8;
    const std::size_t tile = std::max<std::size_t>(p / 4, kMinTile);
    const std::size_t blocks = (p + tile - 1) / tile;
    std::vector<std::pair<std::size_t, std::size_t>> tiles;  // (row block, column block ≤ it)
    for (std::size_t bi = 0; bi < blocks; ++bi)
        for (std::size_t bj = 0; bj <= bi; ++bj) tiles.emplace_back(bi, bj);
    parallelFor(tiles.size(), rows.size() * p * p / 2, [&](std::size_t t) {
        const auto [bi, bj] = tiles[t];
        const std::size_t i0 = bi * tile, i1 = std::min(p, i0 + tile);
        const std::size_t j0 = bj * tile, j1 = std::min(p, j0 + tile);
        std::vector<double> zi(kGramRows * tile), zj(kGramRows * tile);
        for (std::size_t r0 = 0; r0 < rows.size(); r0 += kGramRows) {
            const std::size_t count = std::min(kGramRows, rows.size() - r0);
            for (std::size_t r = 0; r < count; ++r) {
                const std::vector<double>& row = rows[r0 + r];
                for (std::size_t i = i0; i < i1; ++i)
                    zi[r * tile + i - i0] = (row[i] - scaling.mean[i]) / scaling.deviation[i];
                for (std::size_t j = j0; j < j1; ++j)
                    zj[r * tile + j - j0] = (row[j] - scaling.mean[j]) / scaling.deviation[j];
            }
            addTileRows(zi.data(), zj.data(), tile, count, p, i0, i1, j0, j1, bi == bj, gram.data());
        }
    });
}

double featureSum(const double* x, std::size_t p) {
    double sum = 0.0;
    for (std::size_t j = 0; j < p; ++j) sum += x[j];
    return sum;
}

/// ZᵀZ + λI from `gram` (ZᵀZ's lower triangle, row-major, p × p) factorised in place as
/// UᵀU (LAPACK's upper triangle, column-major: the same numbers); false when a value is
/// not finite or the matrix not positive definite.
bool factorise(std::vector<double>& gram, std::size_t p, double lambda) {
    for (std::size_t i = 0; i < p; ++i) gram[i * p + i] += lambda;
    if (!std::all_of(gram.begin(), gram.end(), [](double v) { return std::isfinite(v); })) return false;
    const auto n = static_cast<lapack_int>(p);
    return LAPACKE_dpotrf_work(LAPACK_COL_MAJOR, 'U', n, gram.data(), n) == 0;
}

/// The largest leverage of `rows`, each worked out by leveragesOf: the leverage() a
/// recipe gets, so a training row never counts as outside by a rounding. With
/// `candidates`, only those rows are worked out.
double largestLeverage(const ApplicabilityDomain& domain, const Matrix& rows,
                       const std::vector<std::size_t>* candidates = nullptr) {
    const std::size_t count = candidates ? candidates->size() : rows.size();
    const auto row = [&](std::size_t k) { return rows[candidates ? (*candidates)[k] : k].data(); };
    // The largest does not depend on the order the rows are taken in: a task takes a
    // group of rows that leveragesOf works out together.
    std::vector<double> largest((count + kLeverageRows - 1) / kLeverageRows, 0.0);
    const std::size_t p = domain.mean.size();
    parallelFor(largest.size(), count * p * p, [&](std::size_t task) {
        const std::size_t first = task * kLeverageRows;
        const std::size_t group = std::min(kLeverageRows, count - first);
        const double* x[kLeverageRows] = {};
        double h[kLeverageRows] = {};
        for (std::size_t r = 0; r < group; ++r) x[r] = row(first + r);
        leveragesOf(domain, x, group, h);
        for (std::size_t r = 0; r < group; ++r) largest[task] = std::max(largest[task], h[r]);
    });
    double result = 0.0;
    for (const double h : largest) result = std::max(result, h);
    return result;
}

/// The largest distance of a row's feature total from `total`.
double totalSpread(const Matrix& rows, std::size_t p, double total) {
    constexpr std::size_t kRowsPerTask = 1024;
    std::vector<double> spreads((rows.size() + kRowsPerTask - 1) / kRowsPerTask, 0.0);
    parallelFor(spreads.size(), rows.size() * p, [&](std::size_t task) {
        for (std::size_t r = task * kRowsPerTask; r < std::min(rows.size(), (task + 1) * kRowsPerTask); ++r)
            spreads[task] = std::max(spreads[task], std::abs(featureSum(rows[r].data(), p) - total));
    });
    double spread = 0.0;
    for (const double s : spreads) spread = std::max(spread, s);
    return spread;
}

/// The domain of `inverse` for `rows` standardised by `scaling`, with their shared feature
/// total `sum` when they share one; its largest leverage is still to be set.
ApplicabilityDomain domainOf(const Matrix& rows, const Scaling& scaling, std::vector<double> inverse,
                             const std::optional<ConstantSum>& sum) {
    ApplicabilityDomain domain{scaling.mean, scaling.deviation, std::move(inverse), 0.0, std::nullopt, 0.0};
    if (sum) {
        domain.featureTotal = sum->total;
        domain.totalSpread = totalSpread(rows, scaling.mean.size(), sum->total);
    }
    return domain;
}

/// The domain of `rows` standardised by `scaling`, from `gram` (ZᵀZ's lower triangle,
/// row-major, p × p) and `sum`, their constantFeatureSum.
std::optional<ApplicabilityDomain> domainFromGram(const Matrix& rows, const Scaling& scaling, std::vector<double> gram,
                                                  double lambda, const std::optional<ConstantSum>& sum) {
    const std::size_t p = scaling.mean.size();
    if (!factorise(gram, p, lambda)) return std::nullopt;
    const auto n = static_cast<lapack_int>(p);
    if (LAPACKE_dpotri_work(LAPACK_COL_MAJOR, 'U', n, gram.data(), n) != 0) return std::nullopt;
    for (std::size_t i = 0; i < p; ++i)
        for (std::size_t j = 0; j < i; ++j) gram[j * p + i] = gram[i * p + j];
    ApplicabilityDomain domain = domainOf(rows, scaling, std::move(gram), sum);
    domain.maxLeverage = largestLeverage(domain, rows);
    return domain;
}

/// The domain of data with as many features as the fit's BLAS forms take, through BLAS
/// and LAPACK on every core: ZᵀZ, its factor, the leverages of all rows from the factor
/// (|U⁻ᵀz|², a triangular solve per block of rows instead of a pass over A⁻¹ per row)
/// and A⁻¹. The factor's leverages differ from leveragesOf's by roundings, so it picks
/// the rows whose leverage may be the largest and leveragesOf works out only those.
std::optional<ApplicabilityDomain> wideDomain(const Matrix& rows, const Scaling& scaling, double lambda,
                                              const std::optional<ConstantSum>& sum) {
    const std::size_t p = scaling.mean.size();
    const std::size_t n = rows.size();
    std::vector<double> z(n * p);
    constexpr std::size_t kRowsPerTask = 64;
    parallelFor((n + kRowsPerTask - 1) / kRowsPerTask, n * p, [&](std::size_t task) {
        for (std::size_t r = task * kRowsPerTask; r < std::min(n, (task + 1) * kRowsPerTask); ++r)
            standardizeRow(rows[r], scaling, z.data() + r * p);
    });
    std::vector<double> factor = gramOfRows(z, n, p);
    if (!factorise(factor, p, lambda)) return std::nullopt;
    const std::vector<double> approximate = inverseQuadraticForms(factor, p, std::move(z), n);
    ApplicabilityDomain domain = domainOf(rows, scaling, inverseFromFactor(factor, p), sum);
    std::vector<double>().swap(factor);
    // The two ways agree far within this (both are backward stable, with errors of some
    // p·ε relative to the leverages' scale, which is at most 1).
    constexpr double kCandidateMargin = 1e-8;
    const double top = *std::max_element(approximate.begin(), approximate.end());
    std::vector<std::size_t> candidates;
    for (std::size_t r = 0; r < n; ++r) {
        if (approximate[r] >= top - kCandidateMargin * std::max(1.0, top)) candidates.push_back(r);
    }
    domain.maxLeverage = largestLeverage(domain, rows, &candidates);
    return domain;
}

}  // namespace

std::optional<ApplicabilityDomain> applicabilityDomain(const Matrix& rows, double lambda) {
    if (rows.empty() || rows.front().empty()) return std::nullopt;
    return applicabilityDomain(rows, featureScaling(RowSelection{&rows, 0, 0}, rows.front().size()), lambda,
                               constantFeatureSum(rows));
}

std::optional<ApplicabilityDomain> applicabilityDomain(const Matrix& rows, const Scaling& scaling, double lambda,
                                                       const std::optional<ConstantSum>& featureSum) {
    if (rows.empty() || rows.front().empty() || !std::isfinite(lambda)) return std::nullopt;
    const std::size_t p = scaling.mean.size();
    if (p + 1 >= kLapackMinimumCoefficients) return wideDomain(rows, scaling, lambda, featureSum);
    std::vector<double> gram(p * p, 0.0);
    addStandardizedGram(rows, scaling, gram);
    return domainFromGram(rows, scaling, std::move(gram), lambda, featureSum);
}

std::optional<ApplicabilityDomain> applicabilityDomain(const Matrix& rows, const Scaling& scaling,
                                                       const NormalEquations& equations, double lambda,
                                                       const std::optional<ConstantSum>& featureSum) {
    if (rows.empty() || rows.front().empty() || !std::isfinite(lambda)) return std::nullopt;
    const std::size_t p = scaling.mean.size();
    std::vector<double> gram(p * p, 0.0);
    for (std::size_t i = 0; i < p; ++i)
        for (std::size_t j = 0; j <= i; ++j) gram[i * p + j] = equations.gram[i + 1][j + 1];
    return domainFromGram(rows, scaling, std::move(gram), lambda, featureSum);
}

double leverage(const ApplicabilityDomain& domain, const double* x) {
    double h = 0.0;
    leveragesOf(domain, &x, 1, &h);
    return h;
}

std::vector<std::string> domainReasons(const ApplicabilityDomain& domain, const double* x) {
    std::vector<std::string> reasons;
    const double h = leverage(domain, x);
    if (!(h <= domain.maxLeverage * (1.0 + kRelativeTolerance))) {
        reasons.push_back("杠杆值" + formatFixed(h, 4) + "超过训练样本的最大杠杆值" + formatFixed(domain.maxLeverage, 4) +
                          "（为其" + formatFixed(h / domain.maxLeverage, 2) + "倍）");
    }
    if (domain.featureTotal) {
        const double sum = featureSum(x, domain.mean.size());
        const double off = std::abs(sum - *domain.featureTotal);
        const double allowed = domain.totalSpread + kRelativeTolerance * std::max(1.0, std::abs(*domain.featureTotal));
        if (!(off <= allowed)) {
            reasons.push_back("特征之和" + formatFixed(sum, 4) + "偏离训练样本的总和" + formatFixed(*domain.featureTotal, 4) + "达" +
                              formatFixed(off, 4) + "，超过训练样本的最大偏离" + formatFixed(domain.totalSpread, 4));
        }
    }
    return reasons;
}

std::string domainVerdict(const ApplicabilityDomain& domain, const double* x) {
    return verdictOf(domainReasons(domain, x));
}

std::string verdictOf(const std::vector<std::string>& reasons) {
    if (reasons.empty()) return std::string(kInside);
    std::string verdict(kOutside);
    for (std::size_t k = 0; k < reasons.size(); ++k) verdict += (k == 0 ? "" : "；") + reasons[k];
    return verdict;
}

bool outsideDomain(const std::string& verdict) { return verdict.starts_with(kOutside); }

}  // namespace matfit
