#include "engine/numerics/standardized_normal_equations.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/numerics/fit_loops.h"
#include "engine/numerics/parallel.h"
#include "engine/platform/vector_clones.h"

namespace matfit {
namespace {

constexpr double kReplacementDeviation = 1.0;

/// Rows ahead of the one being added whose values a walk asks the memory for.
constexpr std::size_t kRowsAhead = 16;
/// Rows a span of featureScalings adds for every selection before it reads the next.
constexpr std::size_t kSumRowBlock = 32;

double flooredDeviation(double sumOfSquares, double count) {
    const double s = std::sqrt(sumOfSquares / count);
    return s < kDeviationFloor ? kReplacementDeviation : s;
}

/// What a band of DᵀD costs besides its entries, in entries: each value it standardises
/// (a division against a multiplication and an addition) and each of its rows (the
/// start of a row's loop and its short end).
constexpr std::size_t kEntriesPerDivision = 4;
constexpr std::size_t kEntriesPerRow = 8;

/// Rows of DᵀD that one thread accumulates: [first, last), at most `bands` of them, with
/// the largest band's cost as small as it gets. A band's cost is its upper-triangle
/// entries (row a has q − a of them), its rows and the values it standardises, from its
/// first row's column on: the first bands hold few rows, as they standardise nearly all.
std::vector<std::size_t> bandLimits(std::size_t q, std::size_t bands) {
    const auto cost = [q](std::size_t first, std::size_t last) {
        std::size_t entries = 0;
        for (std::size_t a = first; a < last; ++a) entries += q - a + kEntriesPerRow;
        return entries + kEntriesPerDivision * (q - std::max<std::size_t>(first, 1));
    };
    // The limits that keep every band within `largest`, each band as long as it may be.
    const auto limitsWithin = [&](std::size_t largest) {
        std::vector<std::size_t> limits{0};
        while (limits.back() < q) {
            std::size_t last = limits.back() + 1;
            while (last < q && cost(limits.back(), last + 1) <= largest) ++last;
            limits.push_back(last);
        }
        return limits;
    };
    std::size_t low = 0;
    std::size_t high = cost(0, q);
    while (low < high) {  // the smallest largest cost with at most `bands` bands
        const std::size_t middle = (low + high) / 2;
        if (limitsWithin(middle).size() - 1 <= bands) high = middle;
        else low = middle + 1;
    }
    return limitsWithin(low);
}

}  // namespace

bool fittable(const Matrix& x, const std::vector<double>& y) {
    if (x.empty() || x.size() != y.size() || x.front().empty()) return false;
    const std::size_t p = x.front().size();
    return std::all_of(x.begin(), x.end(), [p](const auto& row) { return row.size() >= p; });
}

Scaling featureScaling(const RowSelection& rows, std::size_t columns) { return featureScalings({rows}, columns).front(); }

std::vector<Scaling> featureScalings(const std::vector<RowSelection>& selections, std::size_t columns) {
    const Matrix& rows = *selections.front().rows;
    const std::size_t count = selections.size();
    std::vector<Scaling> scalings(count, Scaling{std::vector<double>(columns, 0.0), std::vector<double>(columns, 0.0)});
    // Every selection's sums run in row order, as one pass per selection would add them.
    // Threads take spans of a cache line's worth of columns: a thread brings every row's
    // line into its cache for its columns, and more threads over fewer columns only
    // multiply that traffic. A span walks the rows a block at a time, which stays in the
    // cache while every selection adds it.
    const std::size_t spans = (columns + kColumnSpan - 1) / kColumnSpan;
    parallelFor(spans, rows.size() * columns * count * 2, [&](std::size_t span) {
        const std::size_t first = span * kColumnSpan;
        const std::size_t width = std::min(kColumnSpan, columns - first);
        std::vector<double> sums(count * width, 0.0);
        const double* block[kSumRowBlock];
        // Adds the selected rows of every block, selection by selection; with the means
        // of each selection's span, their squared deviations.
        const auto addRows = [&](const std::vector<const double*>* means) {
            for (std::size_t begin = 0; begin < rows.size(); begin += kSumRowBlock) {
                const std::size_t end = std::min(rows.size(), begin + kSumRowBlock);
                for (std::size_t i = begin; i < end; ++i) {
                    // Each row is a block of memory of its own: its line is asked for well
                    // before it is needed, or the walk waits for the memory row by row.
                    if (i + kSumRowBlock < rows.size()) __builtin_prefetch(rows[i + kSumRowBlock].data() + first);
                    block[i - begin] = rows[i].data();
                }
                for (std::size_t k = 0; k < count; ++k) {
                    const double* mean = means ? (*means)[k] : nullptr;
                    double* s = sums.data() + k * width;
                    // The selection's rows of the block: those before its left-out rows and after.
                    const std::size_t beforeEnd = std::clamp(selections[k].skipBegin, begin, end);
                    const std::size_t afterBegin = std::clamp(selections[k].skipEnd, begin, end);
                    addColumnSums(block, beforeEnd - begin, first, width, mean, s);
                    addColumnSums(block + (afterBegin - begin), end - afterBegin, first, width, mean, s);
                }
            }
        };
        addRows(nullptr);
        std::vector<const double*> means(count);
        for (std::size_t k = 0; k < count; ++k) {
            const double n = static_cast<double>(selections[k].size());
            for (std::size_t j = 0; j < width; ++j) scalings[k].mean[first + j] = sums[k * width + j] / n;
            means[k] = scalings[k].mean.data() + first;
        }
        std::fill(sums.begin(), sums.end(), 0.0);
        addRows(&means);
        for (std::size_t k = 0; k < count; ++k) {
            const double n = static_cast<double>(selections[k].size());
            for (std::size_t j = 0; j < width; ++j) {
                scalings[k].deviation[first + j] = flooredDeviation(sums[k * width + j], n);
            }
        }
    });
    return scalings;
}

Scaling labelScaling(const std::vector<double>& y, std::size_t skipBegin, std::size_t skipEnd) {
    const auto forEachTarget = [&](auto body) {
        for (std::size_t i = 0; i < skipBegin; ++i) body(y[i]);
        for (std::size_t i = skipEnd; i < y.size(); ++i) body(y[i]);
    };
    const double n = static_cast<double>(y.size() - (skipEnd - skipBegin));
    double sum = 0.0;
    forEachTarget([&](double v) { sum += v; });
    const double mean = sum / n;
    double sumOfSquares = 0.0;
    forEachTarget([&](double v) {
        const double d = v - mean;
        sumOfSquares += d * d;
    });
    return {{mean}, {flooredDeviation(sumOfSquares, n)}};
}

MATFIT_VECTOR_CLONES
void standardizeRow(const double* row, const Scaling& features, double* out, std::size_t firstColumn) {
    const double* mean = features.mean.data();
    const double* deviation = features.deviation.data();
    for (std::size_t j = firstColumn; j < features.mean.size(); ++j) out[j] = (row[j] - mean[j]) / deviation[j];
}

NormalEquations normalEquations(const RowSelection& rows, const std::vector<double>& y, const Scaling& features,
                                const Scaling& labels) {
    return std::move(normalEquations(std::vector<RowSelection>{rows}, y, {features}, {labels}).front());
}

std::vector<NormalEquations> normalEquations(const std::vector<RowSelection>& selections, const std::vector<double>& y,
                                             const std::vector<Scaling>& features, const std::vector<Scaling>& labels) {
    constexpr std::size_t kBlock = kGramRowBlock;
    const Matrix& rows = *selections.front().rows;
    const std::size_t count = selections.size();
    const std::size_t q = features.front().mean.size() + 1;
    std::vector<NormalEquations> equations(
        count, NormalEquations{q, Matrix(q, std::vector<double>(q, 0.0)), Matrix(q, std::vector<double>(1, 0.0))});
    // Each selection's DᵀD is cut into bands of its rows, so that there are about as many
    // tasks as cores; each task walks the selection's rows once, standardises the values
    // its band needs and adds them, the rows in row order. Standardising a row for every
    // band of its selection repeats divisions, which cost as much as the band's products
    // below two or three bands: the fewer bands a selection has, the fewer divisions.
    // A selection's share of the threads follows its share of the rows; work too small for
    // threads is not cut at all, as each band repeats the walk and the divisions.
    std::size_t totalRows = 0;
    std::size_t work = 0;
    for (const RowSelection& selection : selections) {
        totalRows += selection.size();
        work += selection.size() * q * q;
    }
    const std::size_t threads = threadsFor(work);
    // Bands of fewer than three entries per standardised value cost more in repeated
    // divisions than they save in time, the more so when the cores are busy already (the
    // refits of a bootstrap run side by side).
    constexpr std::size_t kEntriesPerStandardisedValue = 3;
    const std::size_t usefulBands = std::max<std::size_t>(1, q * (q + 1) / 2 / (kEntriesPerStandardisedValue * q));
    struct Task {
        std::size_t selection;
        std::size_t first;  ///< rows [first, last) of DᵀD
        std::size_t last;
    };
    std::vector<Task> tasks;
    for (std::size_t k = 0; k < count; ++k) {
        const std::size_t bands = std::clamp<std::size_t>(
            threads * selections[k].size() / std::max<std::size_t>(totalRows, 1), 1, usefulBands);
        const std::vector<std::size_t> limits = bandLimits(q, bands);
        for (std::size_t band = 0; band + 1 < limits.size(); ++band) tasks.push_back({k, limits[band], limits[band + 1]});
    }
    // The longer tasks first, so that the last ones to start are not the longest. (Not
    // std::stable_sort: its buffer trips AddressSanitizer with this compiler's library.)
    const auto length = [&](const Task& task) { return selections[task.selection].size() * (q - task.first); };
    std::sort(tasks.begin(), tasks.end(), [&](const Task& a, const Task& b) {
        if (length(a) != length(b)) return length(a) > length(b);
        return a.selection != b.selection ? a.selection < b.selection : a.first < b.first;
    });
    std::vector<std::vector<double*>> gramRows(count, std::vector<double*>(q));
    for (std::size_t k = 0; k < count; ++k)
        for (std::size_t a = 0; a < q; ++a) gramRows[k][a] = equations[k].gram[a].data();
    // Each task owns its rows of DᵀD and its entries of Dᵀys: tasks never share an entry.
    std::vector<std::vector<double>> rhs(count, std::vector<double>(q, 0.0));
    parallelFor(tasks.size(), work, [&](std::size_t t) {
        const std::size_t k = tasks[t].selection;
        const std::size_t first = tasks[t].first;
        const std::size_t last = tasks[t].last;
        // A band reads only the columns of D from its first row of DᵀD on.
        const std::size_t firstFeature = std::max<std::size_t>(first, 1) - 1;
        std::vector<double> block(kBlock * q, 1.0);  // column 0 stays the intercept's 1
        const double* d[kBlock];
        for (std::size_t r = 0; r < kBlock; ++r) d[r] = block.data() + r * q;
        double ys[kBlock] = {};
        std::size_t pending = 0;
        // The task adds into sums of its own, apart from the other tasks' (which would
        // share cache lines with them at the edges, and all of Dᵀys), then copies them.
        std::vector<double> bandGram((last - first) * q, 0.0);
        std::vector<double> bandRhs(q, 0.0);
        std::vector<double*> bandGramRows(q, nullptr);
        for (std::size_t a = first; a < last; ++a) bandGramRows[a] = bandGram.data() + (a - first) * q;
        const auto flush = [&] {
            addRowsToGram(d, ys, pending, q, first, last, bandGramRows.data(), bandRhs.data());
            pending = 0;
        };
        const RowSelection& selection = selections[k];
        selection.forEach([&](const std::vector<double>& row, std::size_t i) {
            // Each row is a block of memory of its own: its lines are asked for well before
            // they are needed, or the walk waits for the memory row by row.
            if (i + kRowsAhead < rows.size()) {
                const double* ahead = rows[i + kRowsAhead].data();
                for (std::size_t j = firstFeature; j < q - 1; j += kColumnSpan) __builtin_prefetch(ahead + j);
            }
            standardizeRow(row, features[k], block.data() + pending * q + 1, firstFeature);
            ys[pending] = (y[i] - labels[k].mean[0]) / labels[k].deviation[0];
            if (++pending == kBlock) flush();
        });
        flush();
        for (std::size_t a = first; a < last; ++a) {
            std::copy(bandGramRows[a] + a, bandGramRows[a] + q, gramRows[k][a] + a);
            rhs[k][a] = bandRhs[a];
        }
    });
    for (std::size_t k = 0; k < count; ++k) {
        for (std::size_t a = 0; a < q; ++a) equations[k].rhs[a][0] = rhs[k][a];
        // DᵀD is symmetric to the bit: entry (b, a) adds the same products in the same order.
        Matrix& gram = equations[k].gram;
        for (std::size_t a = 0; a < q; ++a) {
            for (std::size_t b = a + 1; b < q; ++b) gram[b][a] = gram[a][b];
        }
    }
    return equations;
}

std::vector<double> solveStandardizedRidge(const NormalEquations& equations, double lambda) {
    Matrix system = equations.gram;
    // The intercept (entry 0) is not penalised.
    for (std::size_t i = 1; i < equations.q; ++i) system[i][i] = lambda + system[i][i];
    const std::optional<Matrix> inverse = matInverse(system);
    if (!inverse) return {};
    const Matrix beta = matMultiply(*inverse, equations.rhs);
    std::vector<double> coefficients;
    coefficients.reserve(equations.q);
    for (const auto& row : beta) coefficients.push_back(row[0]);
    return coefficients;
}

}  // namespace matfit
