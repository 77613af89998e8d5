#include "engine/lambda_search.h"

#include <algorithm>
#include <limits>

#include "engine/diagnostics.h"
#include "engine/kernels.h"
#include "engine/ridge_equations.h"
#include "engine/parallel.h"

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

/// Held-out MSE of every candidate for one fold; empty where the candidate's fit failed.
/// Equal to fitting a fresh model per candidate on the training rows and predicting the
/// test rows, but the λ-independent work (statistics, DᵀD) is done once per fold.
std::vector<std::optional<double>> foldErrors(const Matrix& x, const std::vector<double>& y, FoldBlock test,
                                              const std::vector<double>& candidates, const Scaling* trainingScaling) {
    std::vector<std::optional<double>> errors(candidates.size());
    const RowSelection train{&x, test.begin, test.end};
    const std::size_t p = x[test.begin == 0 ? test.end : 0].size();
    bool rowsComplete = true;
    train.forEach([&](const std::vector<double>& row, std::size_t) { rowsComplete = rowsComplete && row.size() >= p; });
    if (p == 0 || !rowsComplete) {
        diagErr() << "[错误] 特征和标签维度不匹配/为空：特征数=" << train.size() << "，标签数=" << train.size();
        return errors;
    }
    const Scaling features = trainingScaling ? *trainingScaling : featureScaling(train, p);
    const Scaling labels = labelScaling(y, test.begin, test.end);
    const RidgeEquations equations = ridgeEquations(train, y, features, labels);
    const std::size_t q = p + 1;

    std::vector<std::vector<double>> betas(candidates.size());
    const std::size_t order = systemSize(equations);
    parallelFor(
        candidates.size(), candidates.size() * order * order * order,
        [&](std::size_t c) { betas[c] = solveStandardizedRidge(equations, candidates[c]); }, concurrentSolves(equations));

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
    return errors;
}

}  // namespace

void splitFold(const Matrix& x, const std::vector<double>& y, int fold, int k, Matrix& trainX,
               std::vector<double>& trainY, Matrix& testX, std::vector<double>& testY) {
    trainX.clear();
    trainY.clear();
    testX.clear();
    testY.clear();
    const FoldBlock block = foldBlock(x.size(), fold, k);
    for (std::size_t r = 0; r < x.size(); ++r) {
        const bool inTest = r >= block.begin && r < block.end;
        (inTest ? testX : trainX).push_back(x[r]);
        (inTest ? testY : trainY).push_back(y[r]);
    }
}

double crossValidateLambda(const Matrix& x, const std::vector<double>& y, int k, double lambdaLo, double lambdaHi,
                           int steps, std::vector<CvScore>* scores) {
    if (scores) scores->clear();
    // Unequal counts would pair rows with targets that do not exist.
    if (x.empty() || !(lambdaLo < lambdaHi) || steps < 5 || k < 2 || y.empty() || x.size() != y.size()) {
        diagErr() << "[警告] 交叉验证参数无效，使用默认λ=0.1";
        return kFallbackLambda;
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
    std::vector<std::vector<std::optional<double>>> errorsByFold;
    for (std::size_t t = 0; t < tests.size(); ++t) {
        errorsByFold.push_back(foldErrors(x, y, tests[t], candidates, scalings.empty() ? nullptr : &scalings[t]));
    }

    double bestMse = kBestErrorStart;
    double bestLambda = lambdaLo;
    for (std::size_t c = 0; c < candidates.size(); ++c) {
        double sum = 0.0;
        int validFolds = 0;
        for (const auto& errors : errorsByFold) {
            if (!errors[c]) continue;
            sum += *errors[c];
            ++validFolds;
        }
        CvScore score{candidates[c], std::nullopt};
        if (validFolds > 0) {
            const double average = sum / validFolds;
            score.mse = average;
            // Ties keep the earlier, smaller λ; a NaN average never wins.
            if (average < bestMse) {
                bestMse = average;
                bestLambda = candidates[c];
            }
        }
        if (scores) scores->push_back(score);
    }
    diagOut() << "[提示] 最优λ搜索完成：λ=" << bestLambda << " | 交叉验证MSE=" << bestMse;
    return bestLambda;
}

}  // namespace matfit
