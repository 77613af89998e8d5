#include "engine/model/lambda_search.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/text/diagnostics.h"
#include "engine/numerics/fit_loops.h"
#include "engine/numerics/linear_prediction.h"
#include "engine/numerics/ridge_equations.h"
#include "engine/numerics/parallel.h"
#include "engine/platform/available_memory.h"

namespace matfit {
namespace {

constexpr double kBestErrorStart = 1e20;
constexpr double kFallbackLambda = 0.1;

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

/// Equal to fitting a fresh model per candidate on the training rows and predicting the
/// test rows, but the λ-independent work (statistics, DᵀD) is done once per fold.
FoldFits foldErrors(const Matrix& x, const std::vector<double>& y, FoldBlock test,
                    const std::vector<double>& candidates, const Scaling* trainingScaling) {
    FoldFits fits;
    std::vector<std::optional<double>>& errors = fits.errors;
    errors.resize(candidates.size());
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
    const Scaling& features = fits.features;
    const Scaling& labels = fits.labels;
    fits.betas = solveStandardizedRidge(ridgeEquations(train, y, features, labels), candidates);
    const std::vector<std::vector<double>>& betas = fits.betas;
    const std::size_t q = p + 1;

    // Held-out predictions: the test rows are standardised once, then every candidate's
    // squared errors are added in row order. Candidates go in groups whose independent
    // sums keep the processor busy; groups run on all cores.
    const std::size_t testRows = test.end - test.begin;
    std::vector<double> z(testRows * p);
    std::vector<char> complete(testRows);
    constexpr std::size_t kRowsPerTask = 1024;
    parallelFor((testRows + kRowsPerTask - 1) / kRowsPerTask, testRows * p * 4, [&](std::size_t task) {
        for (std::size_t r = task * kRowsPerTask; r < std::min(testRows, (task + 1) * kRowsPerTask); ++r) {
            const auto& row = x[test.begin + r];
            complete[r] = row.size() == p;
            if (complete[r]) standardizeRow(row, features, z.data() + r * p);
        }
    });
    constexpr std::size_t kGroup = kCandidateGroup;
    parallelFor((candidates.size() + kGroup - 1) / kGroup, testRows * q * candidates.size(), [&](std::size_t group) {
        const std::size_t first = group * kGroup;
        const std::size_t count = std::min(kGroup, candidates.size() - first);
        // Coefficients of the group, coefficient-major; a failed candidate gets zeros.
        std::vector<double> coefficients(q * kGroup, 0.0);
        for (std::size_t c = 0; c < count; ++c) {
            const std::vector<double>& beta = betas[first + c];
            for (std::size_t j = 0; j < beta.size(); ++j) coefficients[j * kGroup + c] = beta[j];
        }
        double squares[kGroup] = {};
        double sums[kPredictRowBlock * kGroup];
        for (std::size_t r0 = 0; r0 < testRows; r0 += kPredictRowBlock) {
            const std::size_t rows = std::min(kPredictRowBlock, testRows - r0);
            predictCandidates(z.data() + r0 * p, p, rows, coefficients.data(), sums);
            for (std::size_t r = r0; r < r0 + rows; ++r) {
                const double target = y[test.begin + r];
                for (std::size_t c = 0; c < kGroup; ++c) {
                    const double predicted = complete[r] ? sums[(r - r0) * kGroup + c] * labels.deviation[0] + labels.mean[0]
                                                         : std::numeric_limits<double>::quiet_NaN();
                    const double d = predicted - target;
                    squares[c] += d * d;
                }
            }
        }
        for (std::size_t c = 0; c < count; ++c) {
            if (!betas[first + c].empty()) errors[first + c] = squares[c] / static_cast<double>(testRows);
        }
    });
    return fits;
}

/// Folds of `rows` × `features` the search runs at once: one below the LAPACK forms, else
/// as many as there are cores while their systems and test rows fit in the memory left
/// (half of it, at most kFoldMemoryBudget).
std::size_t foldsAtOnce(std::size_t rows, std::size_t features) {
    constexpr std::size_t kFoldMemoryBudget = std::size_t{1} << 30;
    if (features + 1 < kLapackMinimumCoefficients) return 1;
    const std::size_t foldBytes =
        ridgeEquationsBytes(rows, features) + rows / 2 * features * sizeof(double);  // test rows, generously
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

/// Writes into `heldOut` the predictions of candidate `c`'s fold model for the fold's
/// test rows: the model's standardised coefficients on the standardised row.
void predictHeldOut(const Matrix& x, FoldBlock test, const FoldFits& fits, std::size_t c, std::vector<double>& heldOut) {
    if (c >= fits.betas.size() || fits.betas[c].empty()) return;
    const std::vector<double>& beta = fits.betas[c];
    const std::size_t p = beta.size() - 1;
    std::vector<double> z(p);
    for (std::size_t r = test.begin; r < test.end; ++r) {
        if (x[r].size() != p) continue;
        standardizeRow(x[r], fits.features, z.data());
        heldOut[r] = linearPrediction(beta, z.data()) * fits.labels.deviation[0] + fits.labels.mean[0];
    }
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

LambdaSearch searchLambda(const Matrix& x, const std::vector<double>& y, int k, double lambdaLo, double lambdaHi,
                          int steps, const StepProgress& progress) {
    LambdaSearch search;
    // Unequal counts would pair rows with targets that do not exist.
    if (x.empty() || !(lambdaLo < lambdaHi) || steps < 5 || k < 2 || y.empty() || x.size() != y.size()) {
        diagErr() << "[警告] 交叉验证参数无效，使用默认λ=0.1";
        search.lambda = kFallbackLambda;
        return search;
    }
    std::vector<double> candidates;
    const double step = (lambdaHi - lambdaLo) / steps;
    for (int j = 0; j <= steps; ++j) candidates.push_back(j * step + lambdaLo);

    std::vector<FoldBlock> tests;
    std::vector<RowSelection> trainingRows;
    for (int f = 0; f < k; ++f) {
        const FoldBlock test = foldBlock(x.size(), f, k);
        if (test.begin == test.end || test.end - test.begin == x.size()) continue;  // no test or no training rows
        tests.push_back(test);
        trainingRows.push_back({&x, test.begin, test.end});
    }
    // With rows of one length, every fold's standardisation comes from one pass over them.
    const std::size_t p = x.front().size();
    const bool uniformRows = p > 0 && std::all_of(x.begin(), x.end(), [p](const auto& row) { return row.size() == p; });
    const std::vector<Scaling> scalings =
        uniformRows && !tests.empty() ? featureScalings(trainingRows, p) : std::vector<Scaling>{};
    // Folds of wide data run side by side, each solving on one core (a reduction to
    // tridiagonal form is mostly memory-bound and gains little from more threads); those
    // of narrow data spread their own sums over the cores.
    const std::size_t atOnce = foldsAtOnce(x.size(), p);
    std::vector<FoldFits> fitsByFold(tests.size());
    for (std::size_t first = 0; first < tests.size(); first += atOnce) {
        const std::size_t count = std::min(atOnce, tests.size() - first);
        parallelFor(
            count, std::numeric_limits<std::size_t>::max(),
            [&](std::size_t i) {
                const std::size_t t = first + i;
                fitsByFold[t] = foldErrors(x, y, tests[t], candidates, scalings.empty() ? nullptr : &scalings[t]);
            },
            count);
        for (std::size_t t = first; t < first + count; ++t) {
            if (progress && !progress(static_cast<int>(t + 1), static_cast<int>(tests.size()))) {
                search.cancelled = true;
                return search;
            }
        }
    }

    double bestMse = kBestErrorStart;
    double bestLambda = lambdaLo;
    std::size_t bestCandidate = candidates.size();
    for (std::size_t c = 0; c < candidates.size(); ++c) {
        double sum = 0.0;
        int validFolds = 0;
        CvScore score{candidates[c], std::nullopt, {}, std::nullopt};
        for (const FoldFits& fits : fitsByFold) {
            score.folds.push_back(fits.errors[c]);
            if (!fits.errors[c]) continue;
            sum += *fits.errors[c];
            ++validFolds;
        }
        if (validFolds > 0) {
            const double average = sum / validFolds;
            score.mse = average;
            score.se = standardError(score.folds);
            // Ties keep the earlier, smaller λ; a NaN average never wins.
            if (average < bestMse) {
                bestMse = average;
                bestLambda = candidates[c];
                bestCandidate = c;
            }
        }
        search.scores.push_back(std::move(score));
    }
    if (!fitsByFold.empty()) {
        search.heldOut.assign(x.size(), std::numeric_limits<double>::quiet_NaN());
        for (std::size_t t = 0; t < tests.size(); ++t) predictHeldOut(x, tests[t], fitsByFold[t], bestCandidate, search.heldOut);
    }
    diagOut() << "[提示] 最优λ搜索完成：λ=" << bestLambda << " | 交叉验证MSE=" << bestMse;
    search.lambda = bestLambda;
    return search;
}

}  // namespace matfit
