#include "engine/model/lambda_search.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/model/coefficient_units.h"
#include "engine/text/diagnostics.h"
#include "engine/numerics/fit_loops.h"
#include "engine/numerics/linear_prediction.h"
#include "engine/numerics/ridge_equations.h"
#include "engine/numerics/parallel.h"
#include "engine/platform/available_memory.h"
#include "engine/platform/blas_threads.h"

namespace matfit {
namespace {

constexpr double kBestErrorStart = 1e20;
constexpr double kFallbackLambda = 0.1;

// The extended grid: kExtendedPerDecade candidates a decade, from 1e-9 to 1e4 at first
// (three decades beyond each end of the fit's range), widened kWideningSteps at a time.
// Below 1e-15 a penalty is lost in the rounding of any standardised system (its diagonal
// is about the number of rows); the ceiling is kExtendedCeilingFactor·rows·features.
constexpr int kExtendedPerDecade = 10;
constexpr int kExtendedLowExponent = -9 * kExtendedPerDecade;
constexpr int kExtendedHighExponent = 4 * kExtendedPerDecade;
constexpr int kExtendedFloorExponent = -15 * kExtendedPerDecade;
constexpr int kWideningSteps = 3 * kExtendedPerDecade;
constexpr double kExtendedCeilingFactor = 1e4;

struct FoldBlock {
    std::size_t begin;
    std::size_t end;
};

/// Fold f of k holds rows [f·(m/k), (f+1)·(m/k)); the last fold also takes the remainder.
FoldBlock foldBlock(std::size_t m, int fold, int k) {
    const std::size_t size = m / static_cast<std::size_t>(k);
    const std::size_t begin = static_cast<std::size_t>(fold) * size;
    return {begin, fold == k - 1 ? m : static_cast<std::size_t>(fold + 1) * size};
}

/// One fold's fits: every candidate's held-out MSE (empty where its fit failed) and what
/// it takes to predict the test rows again (standardised coefficients and scalings).
struct FoldFits {
    std::vector<std::optional<double>> errors;
    std::vector<std::vector<double>> betas;
    Scaling features;
    Scaling labels;
};

/// Groups of kCandidateGroup candidates (the last one fewer) that held-out errors are
/// worked out for together.
std::size_t candidateGroups(std::size_t candidates) { return (candidates + kCandidateGroup - 1) / kCandidateGroup; }

/// Adds the held-out MSE of the candidates of group `group` of a fold's fits to its
/// errors (none where a candidate's fit failed). Each test row is standardised as it is
/// predicted, then every candidate's squared errors are added in row order; the group's
/// independent sums keep the processor busy.
void addHeldOutErrors(const Matrix& x, const std::vector<double>& y, FoldBlock test, FoldFits& fits, std::size_t group) {
    constexpr std::size_t kGroup = kCandidateGroup;
    const std::vector<std::vector<double>>& betas = fits.betas;
    const Scaling& labels = fits.labels;
    const std::size_t p = fits.features.mean.size();
    const std::size_t q = p + 1;
    const std::size_t first = group * kGroup;
    const std::size_t count = std::min(kGroup, betas.size() - first);
    // Coefficients of the group, coefficient-major; a failed candidate gets zeros.
    std::vector<double> coefficients(q * kGroup, 0.0);
    for (std::size_t c = 0; c < count; ++c) {
        const std::vector<double>& beta = betas[first + c];
        for (std::size_t j = 0; j < beta.size(); ++j) coefficients[j * kGroup + c] = beta[j];
    }
    const std::size_t testRows = test.end - test.begin;
    // A row of another length is not predicted: its values stay zeros, its prediction NaN.
    std::vector<double> z(kPredictRowBlock * p, 0.0);
    bool complete[kPredictRowBlock];
    double squares[kGroup] = {};
    double sums[kPredictRowBlock * kGroup];
    for (std::size_t r0 = 0; r0 < testRows; r0 += kPredictRowBlock) {
        const std::size_t rows = std::min(kPredictRowBlock, testRows - r0);
        for (std::size_t r = 0; r < rows; ++r) {
            const auto& row = x[test.begin + r0 + r];
            complete[r] = row.size() == p;
            if (complete[r]) standardizeRow(row, fits.features, z.data() + r * p);
            else std::fill_n(z.data() + r * p, p, 0.0);
        }
        predictCandidates(z.data(), p, rows, coefficients.data(), sums);
        for (std::size_t r = 0; r < rows; ++r) {
            const double target = y[test.begin + r0 + r];
            for (std::size_t c = 0; c < kGroup; ++c) {
                const double predicted = complete[r] ? sums[r * kGroup + c] * labels.deviation[0] + labels.mean[0]
                                                     : std::numeric_limits<double>::quiet_NaN();
                const double d = predicted - target;
                squares[c] += d * d;
            }
        }
    }
    for (std::size_t c = 0; c < count; ++c) {
        if (!betas[first + c].empty()) fits.errors[first + c] = squares[c] / static_cast<double>(testRows);
    }
}

/// Equal to fitting a fresh model per candidate on the training rows and predicting the
/// test rows, but the λ-independent work (statistics, DᵀD) is done once per fold.
FoldFits foldErrors(const Matrix& x, const std::vector<double>& y, FoldBlock test,
                    const std::vector<double>& candidates, const Scaling* trainingScaling) {
    FoldFits fits;
    fits.errors.resize(candidates.size());
    const RowSelection train{&x, test.begin, test.end};
    const std::size_t p = x[test.begin == 0 ? test.end : 0].size();
    bool rowsComplete = true;
    train.forEach([&](const std::vector<double>& row, std::size_t) { rowsComplete = rowsComplete && row.size() >= p; });
    if (p == 0 || !rowsComplete) {
        diagErr() << "[错误] 特征和标签维度不匹配/为空：特征数=" << train.size() << "，标签数=" << train.size();
        return fits;
    }
    fits.features = trainingScaling ? *trainingScaling : featureScaling(train, p);
    fits.labels = labelScaling(y, test.begin, test.end);
    fits.betas = solveStandardizedRidge(ridgeEquations(train, y, fits.features, fits.labels), candidates);
    parallelFor(candidateGroups(candidates.size()), (test.end - test.begin) * (p + 1) * candidates.size(),
                [&](std::size_t group) { addHeldOutErrors(x, y, test, fits, group); });
    return fits;
}

/// Folds of `rows` × `features` the search runs at once: one below the LAPACK forms, else
/// as many as there are cores while their systems and test rows fit in the memory left
/// (half of it, at most kFoldMemoryBudget).
std::size_t foldsAtOnce(std::size_t rows, std::size_t features) {
    constexpr std::size_t kFoldMemoryBudget = std::size_t{1} << 30;
    if (features + 1 < kLapackMinimumCoefficients) return 1;
    // The test rows generously; and each fold beside the first calls BLAS on a thread of
    // its own, with a buffer of its own.
    const std::size_t foldBytes =
        ridgeEquationsBytes(rows, features) + rows / 2 * features * sizeof(double) + blasBufferCost();
    std::size_t budget = kFoldMemoryBudget;
    if (const std::optional<std::size_t> available = availableMemory()) budget = std::min(budget, *available / 2);
    return std::clamp<std::size_t>(budget / std::max<std::size_t>(foldBytes, 1), 1, workerCount());
}

/// Sample standard deviation of the fold errors over √count; empty below two errors.
std::optional<double> standardError(const std::vector<std::optional<double>>& folds) {
    double sum = 0.0;
    std::size_t count = 0;
    for (const auto& e : folds) {
        if (!e) continue;
        sum += *e;
        ++count;
    }
    if (count < 2) return std::nullopt;
    const double mean = sum / static_cast<double>(count);
    double squares = 0.0;
    for (const auto& e : folds) {
        if (e) squares += (*e - mean) * (*e - mean);
    }
    return std::sqrt(squares / static_cast<double>(count - 1)) / std::sqrt(static_cast<double>(count));
}

/// The mean of the fold errors of candidate `c` over the folds that fitted it; empty when none did.
std::optional<double> averageError(const std::vector<FoldFits>& fitsByFold, std::size_t c) {
    double sum = 0.0;
    int validFolds = 0;
    for (const FoldFits& fits : fitsByFold) {
        if (!fits.errors[c]) continue;
        sum += *fits.errors[c];
        ++validFolds;
    }
    if (validFolds == 0) return std::nullopt;
    return sum / validFolds;
}

/// Writes into `heldOut` the predictions of candidate `c`'s fold model for the fold's
/// test rows [begin, end): the model's standardised coefficients on the standardised row.
void predictHeldOut(const Matrix& x, std::size_t begin, std::size_t end, const FoldFits& fits, std::size_t c,
                    std::vector<double>& heldOut) {
    if (c >= fits.betas.size() || fits.betas[c].empty()) return;
    const std::vector<double>& beta = fits.betas[c];
    const std::size_t p = beta.size() - 1;
    std::vector<double> z(p);
    for (std::size_t r = begin; r < end; ++r) {
        if (x[r].size() != p) continue;
        standardizeRow(x[r], fits.features, z.data());
        heldOut[r] = linearPrediction(beta, z.data()) * fits.labels.deviation[0] + fits.labels.mean[0];
    }
}

/// Candidate `c`'s fold model in data units, with the sorted absolute residuals of the
/// held-out predictions of its test rows; no coefficients when its fit failed or a
/// coefficient is not finite.
FoldModel foldModel(const std::vector<double>& y, FoldBlock test, const FoldFits& fits, std::size_t c,
                    const std::vector<double>& heldOut) {
    FoldModel model;
    if (c >= fits.betas.size() || fits.betas[c].empty()) return model;
    model.coefficients = dataUnitCoefficients(fits.betas[c], fits.features.mean, fits.features.deviation,
                                              fits.labels.mean[0], fits.labels.deviation[0]);
    // A model file keeps only finite numbers: a fold that overflowed gives no intervals.
    const auto finite = [](double v) { return std::isfinite(v); };
    if (!std::all_of(model.coefficients.begin(), model.coefficients.end(), finite)) return {};
    for (std::size_t r = test.begin; r < test.end; ++r) {
        const double residual = std::abs(y[r] - heldOut[r]);
        if (std::isfinite(residual)) model.absResiduals.push_back(residual);
    }
    std::sort(model.absResiduals.begin(), model.absResiduals.end());
    return model;
}

/// The search's answer to parameters it cannot work with.
LambdaSearch fallbackSearch() {
    diagErr() << "[警告] 交叉验证参数无效，使用默认λ=0.1";
    LambdaSearch search;
    search.lambda = kFallbackLambda;
    return search;
}

LambdaSearch cancelledSearch() {
    LambdaSearch search;
    search.cancelled = true;
    return search;
}

/// Rows and targets a search can split into k folds; unequal counts would pair rows with
/// targets that do not exist.
bool validSearchData(const Matrix& x, const std::vector<double>& y, int k) {
    return !x.empty() && k >= 2 && !y.empty() && x.size() == y.size();
}

/// The folds a search fits: the test block of each fold that has both test and training
/// rows, and, with rows of one length, each fold's feature scaling.
struct FoldPlan {
    std::vector<FoldBlock> tests;
    std::vector<Scaling> scalings;  ///< one per test block; empty with rows of other lengths
    std::optional<Scaling> allRows; ///< every row's, from the same pass; none likewise
};

FoldPlan foldPlan(const Matrix& x, int k) {
    FoldPlan plan;
    std::vector<RowSelection> trainingRows;
    for (int f = 0; f < k; ++f) {
        const FoldBlock test = foldBlock(x.size(), f, k);
        if (test.begin == test.end || test.end - test.begin == x.size()) continue;  // no test or no training rows
        plan.tests.push_back(test);
        trainingRows.push_back({&x, test.begin, test.end});
    }
    // With rows of one length, every fold's standardisation comes from one pass over them.
    const std::size_t p = x.front().size();
    const bool uniformRows = p > 0 && std::all_of(x.begin(), x.end(), [p](const auto& row) { return row.size() == p; });
    if (uniformRows && !plan.tests.empty()) {
        trainingRows.push_back({&x, 0, 0});
        plan.scalings = featureScalings(trainingRows, p);
        plan.allRows = std::move(plan.scalings.back());
        plan.scalings.pop_back();
    }
    return plan;
}

/// Every fold's fits of `candidates`, or a stop asked for by the progress.
struct FoldPass {
    bool cancelled = false;
    std::vector<FoldFits> fits;  ///< one per test block of the plan
    std::optional<NormalEquations> allRows;  ///< when asked for and the folds had theirs
};

/// Fits the plan's folds at `candidates`. `progress` hears of each fold done, counted on
/// from `stepsBefore` (the folds of earlier passes of the same search). `withAllRows`:
/// the walk that sums the folds' normal equations also sums those of every row.
FoldPass fitFolds(const Matrix& x, const std::vector<double>& y, const FoldPlan& plan,
                  const std::vector<double>& candidates, const StepProgress& progress, int stepsBefore,
                  bool withAllRows) {
    FoldPass pass;
    const std::vector<FoldBlock>& tests = plan.tests;
    // Folds of wide data run side by side, each solving on one core (a reduction to
    // tridiagonal form is mostly memory-bound and gains little from more threads); those
    // of narrow data spread their own work over the cores.
    const std::size_t atOnce = foldsAtOnce(x.size(), x.front().size());
    pass.fits.resize(tests.size());
    // Tells the progress of folds [begin, end) done; false when it asks to stop.
    const auto foldsDone = [&](std::size_t begin, std::size_t end) {
        for (std::size_t t = begin; t < end; ++t) {
            if (progress && !progress(stepsBefore + static_cast<int>(t + 1), stepsBefore + static_cast<int>(tests.size()))) {
                pass.cancelled = true;
                return false;
            }
        }
        return true;
    };
    // The normal equations of narrow data with rows of one length: every fold's from one
    // walk over the rows, which are then read once instead of once per fold.
    if (!plan.scalings.empty() && x.front().size() + 1 < kLapackMinimumCoefficients) {
        std::vector<RowSelection> trainingRows;
        for (const FoldBlock& test : tests) trainingRows.push_back({&x, test.begin, test.end});
        std::vector<Scaling> scalings = plan.scalings;
        if (withAllRows) {
            trainingRows.push_back({&x, 0, 0});
            scalings.push_back(*plan.allRows);
        }
        std::vector<Scaling> labels(trainingRows.size());
        parallelFor(labels.size(), y.size() * labels.size() * 2, [&](std::size_t k) {
            labels[k] = labelScaling(y, trainingRows[k].skipBegin, trainingRows[k].skipEnd);
        });
        std::vector<NormalEquations> equations = normalEquations(trainingRows, y, scalings, labels);
        if (withAllRows) {
            pass.allRows = std::move(equations.back());
            equations.pop_back();
        }
        // Every fold's systems are at hand, so the solves of all folds and candidates, then
        // the held-out errors of all folds and groups of candidates, run as one set of tasks
        // each: one fold's alone would leave cores idle (a fold has 7 groups of the 51
        // default candidates).
        std::vector<std::vector<std::vector<double>>> betas = solveStandardizedRidge(equations, candidates);
        for (std::size_t t = 0; t < tests.size(); ++t) {
            pass.fits[t] = {std::vector<std::optional<double>>(candidates.size()), std::move(betas[t]),
                            std::move(scalings[t]), std::move(labels[t])};
        }
        const std::size_t groups = candidateGroups(candidates.size());
        parallelFor(tests.size() * groups, x.size() * x.front().size() * candidates.size(), [&](std::size_t task) {
            addHeldOutErrors(x, y, tests[task / groups], pass.fits[task / groups], task % groups);
        });
        foldsDone(0, tests.size());
        return pass;
    }
    for (std::size_t first = 0; first < tests.size(); first += atOnce) {
        const std::size_t count = std::min(atOnce, tests.size() - first);
        parallelFor(
            count, std::numeric_limits<std::size_t>::max(),
            [&](std::size_t i) {
                const std::size_t t = first + i;
                pass.fits[t] = foldErrors(x, y, tests[t], candidates, plan.scalings.empty() ? nullptr : &plan.scalings[t]);
            },
            count);
        if (!foldsDone(first, first + count)) return pass;
    }
    return pass;
}

/// Adds the fits of further candidates to a fold's, before its own (`before`) or after.
void joinFits(FoldFits& fits, FoldFits&& further, bool before) {
    const auto join = [before](auto& into, auto& from) {
        into.insert(before ? into.begin() : into.end(), std::make_move_iterator(from.begin()),
                    std::make_move_iterator(from.end()));
    };
    join(fits.errors, further.errors);
    join(fits.betas, further.betas);
}

/// The candidate with the lowest average held-out MSE over the folds that fitted it.
struct BestCandidate {
    std::size_t index;  ///< candidates.size() when no candidate has a valid fold
    double mse;         ///< kBestErrorStart then
};

BestCandidate bestCandidate(const std::vector<double>& candidates, const std::vector<FoldFits>& fitsByFold) {
    BestCandidate best{candidates.size(), kBestErrorStart};
    for (std::size_t c = 0; c < candidates.size(); ++c) {
        const std::optional<double> average = averageError(fitsByFold, c);
        // Ties keep the earlier, smaller λ; a NaN average never wins.
        if (average && *average < best.mse) best = {c, *average};
    }
    return best;
}

/// One score per candidate, from the folds' fits.
std::vector<CvScore> scoresOf(const std::vector<double>& candidates, const std::vector<FoldFits>& fitsByFold) {
    std::vector<CvScore> scores;
    for (std::size_t c = 0; c < candidates.size(); ++c) {
        CvScore score{candidates[c], averageError(fitsByFold, c), {}, std::nullopt};
        for (const FoldFits& fits : fitsByFold) score.folds.push_back(fits.errors[c]);
        if (score.mse) score.se = standardError(score.folds);
        scores.push_back(std::move(score));
    }
    return scores;
}

/// The scores of `candidates`, the chosen λ (`noneValid` when no candidate has a valid
/// fold) and the held-out predictions at it, with the line that reports the choice.
LambdaSearch finishSearch(const Matrix& x, const std::vector<double>& y, const FoldPlan& plan, const std::vector<double>& candidates,
                          const std::vector<FoldFits>& fitsByFold, double noneValid) {
    LambdaSearch search;
    search.scores = scoresOf(candidates, fitsByFold);
    const BestCandidate best = bestCandidate(candidates, fitsByFold);
    const double bestLambda = best.index < candidates.size() ? candidates[best.index] : noneValid;
    if (!fitsByFold.empty()) {
        search.heldOut.assign(x.size(), std::numeric_limits<double>::quiet_NaN());
        // Every row's prediction stands alone: the rows of all folds are split into tasks.
        constexpr std::size_t kRowsPerTask = 4096;
        std::vector<std::pair<std::size_t, std::size_t>> tasks;  // (fold, first row)
        for (std::size_t t = 0; t < plan.tests.size(); ++t)
            for (std::size_t r = plan.tests[t].begin; r < plan.tests[t].end; r += kRowsPerTask) tasks.emplace_back(t, r);
        parallelFor(tasks.size(), x.size() * x.front().size() * 4, [&](std::size_t task) {
            const auto [t, first] = tasks[task];
            predictHeldOut(x, first, std::min(plan.tests[t].end, first + kRowsPerTask), fitsByFold[t], best.index,
                           search.heldOut);
        });
        std::vector<FoldModel> folds(plan.tests.size());
        parallelFor(folds.size(), x.size() * x.front().size(), [&](std::size_t t) {
            folds[t] = foldModel(y, plan.tests[t], fitsByFold[t], best.index, search.heldOut);
        });
        for (FoldModel& fold : folds) {
            if (!fold.coefficients.empty() && !fold.absResiduals.empty()) search.foldModels.push_back(std::move(fold));
        }
    }
    diagOut() << "[提示] 最优λ搜索完成：λ=" << bestLambda << " | 交叉验证MSE=" << best.mse;
    search.lambda = bestLambda;
    return search;
}

/// 10^(e/kExtendedPerDecade) for e = low … high: log-spaced λ.
std::vector<double> logCandidates(int low, int high) {
    std::vector<double> candidates;
    for (int e = low; e <= high; ++e) candidates.push_back(std::pow(10.0, static_cast<double>(e) / kExtendedPerDecade));
    return candidates;
}

}  // namespace

FoldSplit splitFold(const Matrix& x, const std::vector<double>& y, int fold, int k) {
    FoldSplit split;
    const FoldBlock block = foldBlock(x.size(), fold, k);
    for (std::size_t r = 0; r < x.size(); ++r) {
        const bool inTest = r >= block.begin && r < block.end;
        (inTest ? split.testX : split.trainX).push_back(x[r]);
        (inTest ? split.testY : split.trainY).push_back(y[r]);
    }
    return split;
}

double crossValidateLambda(const Matrix& x, const std::vector<double>& y, int k, double lambdaLo, double lambdaHi,
                           int steps) {
    return searchLambda(x, y, k, lambdaLo, lambdaHi, steps).lambda;
}

double lambdaOneSe(const std::vector<CvScore>& scores, double chosen) {
    const auto best = std::find_if(scores.begin(), scores.end(), [chosen](const CvScore& s) { return s.lambda == chosen; });
    if (best == scores.end() || !best->mse || !best->se) return chosen;
    const double limit = *best->mse + *best->se;
    double oneSe = chosen;
    for (const CvScore& s : scores) {
        if (s.mse && *s.mse <= limit && s.lambda > oneSe) oneSe = s.lambda;
    }
    return oneSe;
}

RangeEdges rangeEdges(const std::vector<CvScore>& scores, double lambdaMin, double lambdaOneSe) {
    const auto chosen = std::find_if(scores.begin(), scores.end(), [&](const CvScore& s) { return s.lambda == lambdaMin; });
    if (scores.size() < 2 || chosen == scores.end() || !chosen->mse) return {};
    const double smallest = scores.front().lambda;
    const double largest = scores.back().lambda;
    return {lambdaMin == smallest, lambdaMin == largest, lambdaOneSe == largest};
}

LambdaSearch searchLambda(const Matrix& x, const std::vector<double>& y, int k, double lambdaLo, double lambdaHi,
                          int steps, const StepProgress& progress) {
    if (!(lambdaLo < lambdaHi) || steps < 5 || !validSearchData(x, y, k)) return fallbackSearch();
    std::vector<double> candidates;
    const double step = (lambdaHi - lambdaLo) / steps;
    for (int j = 0; j <= steps; ++j) candidates.push_back(j * step + lambdaLo);
    FoldPlan plan = foldPlan(x, k);
    FoldPass pass = fitFolds(x, y, plan, candidates, progress, 0, true);
    if (pass.cancelled) return cancelledSearch();
    LambdaSearch search = finishSearch(x, y, plan, candidates, pass.fits, lambdaLo);
    search.rowsScaling = std::move(plan.allRows);
    search.rowsEquations = std::move(pass.allRows);
    return search;
}

LambdaSearch searchLambdaExtended(const Matrix& x, const std::vector<double>& y, int k, const StepProgress& progress) {
    if (!validSearchData(x, y, k)) return fallbackSearch();
    // The penalty beside the data: standardised columns put about n on the diagonal of
    // each of the p dimensions, so beyond 1e4·n·p every coefficient is shrunk to nothing.
    const double ceiling = kExtendedCeilingFactor * static_cast<double>(x.size()) * static_cast<double>(x.front().size());
    int lowExponent = kExtendedLowExponent;
    int highExponent = kExtendedHighExponent;
    std::vector<double> candidates = logCandidates(lowExponent, highExponent);
    FoldPlan plan = foldPlan(x, k);
    FoldPass pass = fitFolds(x, y, plan, candidates, progress, 0, true);
    if (pass.cancelled) return cancelledSearch();
    std::vector<FoldFits> fits = std::move(pass.fits);
    int stepsDone = static_cast<int>(plan.tests.size());
    // Widens, with the same folds, on the side where the lowest error or λ_1se lies at
    // the end, until neither does or the bounds are reached.
    for (;;) {
        const BestCandidate best = bestCandidate(candidates, fits);
        if (best.index == candidates.size()) break;
        const double chosen = candidates[best.index];
        const std::vector<CvScore> scores = scoresOf(candidates, fits);
        const RangeEdges edges = rangeEdges(scores, chosen, lambdaOneSe(scores, chosen));
        const bool widenLow = edges.minAtSmallest && lowExponent > kExtendedFloorExponent;
        const bool widenHigh = (edges.minAtLargest || edges.oneSeAtLargest) && candidates.back() < ceiling;
        if (!widenLow && !widenHigh) break;
        std::vector<double> added;
        if (widenLow) {
            added = logCandidates(lowExponent - kWideningSteps, lowExponent - 1);
            lowExponent -= kWideningSteps;
        } else {
            added = logCandidates(highExponent + 1, highExponent + kWideningSteps);
            highExponent += kWideningSteps;
        }
        FoldPass wider = fitFolds(x, y, plan, added, progress, stepsDone, false);
        if (wider.cancelled) return cancelledSearch();
        stepsDone += static_cast<int>(plan.tests.size());
        for (std::size_t t = 0; t < fits.size(); ++t) joinFits(fits[t], std::move(wider.fits[t]), widenLow);
        candidates.insert(widenLow ? candidates.begin() : candidates.end(), added.begin(), added.end());
    }
    LambdaSearch search = finishSearch(x, y, plan, candidates, fits, candidates.front());
    search.rowsScaling = std::move(plan.allRows);
    search.rowsEquations = std::move(pass.allRows);
    return search;
}

}  // namespace matfit
