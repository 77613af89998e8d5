#include "engine/lambda_search.h"

#include "engine/diagnostics.h"
#include "engine/ridge_reg.h"

namespace matfit {
namespace {

constexpr double kBestErrorStart = 1e20;
constexpr double kFallbackLambda = 0.1;

}  // namespace

void splitFold(const Matrix& x, const std::vector<double>& y, int fold, int k, Matrix& trainX,
               std::vector<double>& trainY, Matrix& testX, std::vector<double>& testY) {
    trainX.clear();
    trainY.clear();
    testX.clear();
    testY.clear();
    const std::size_t m = x.size();
    const std::size_t size = m / static_cast<std::size_t>(k);
    const std::size_t begin = static_cast<std::size_t>(fold) * size;
    const std::size_t end = fold == k - 1 ? m : static_cast<std::size_t>(fold + 1) * size;
    for (std::size_t r = 0; r < m; ++r) {
        const bool inTest = r >= begin && r < end;
        (inTest ? testX : trainX).push_back(x[r]);
        (inTest ? testY : trainY).push_back(y[r]);
    }
}

double crossValidateLambda(const Matrix& x, const std::vector<double>& y, int k, double lambdaLo, double lambdaHi,
                           int steps, std::vector<CvScore>* scores) {
    if (scores) scores->clear();
    if (x.empty() || !(lambdaLo < lambdaHi) || steps < 5 || k < 2 || y.empty()) {
        diagErr() << "[警告] 交叉验证参数无效，使用默认λ=0.1";
        return kFallbackLambda;
    }
    double bestMse = kBestErrorStart;
    double bestLambda = lambdaLo;
    const double step = (lambdaHi - lambdaLo) / steps;
    Matrix trainX, testX;
    std::vector<double> trainY, testY;
    for (int j = 0; j <= steps; ++j) {
        const double candidate = j * step + lambdaLo;
        double sum = 0.0;
        int validFolds = 0;
        for (int f = 0; f < k; ++f) {
            splitFold(x, y, f, k, trainX, trainY, testX, testY);
            if (trainX.empty() || testX.empty()) continue;
            RidgeReg foldModel;
            if (!foldModel.fit(trainX, trainY, candidate)) continue;
            const std::vector<double> predicted = foldModel.predictRows(testX);
            double squares = 0.0;
            for (std::size_t i = 0; i < testY.size(); ++i) {
                const double d = predicted[i] - testY[i];
                squares += d * d;
            }
            sum += squares / static_cast<double>(testY.size());
            ++validFolds;
        }
        CvScore score{candidate, std::nullopt};
        if (validFolds > 0) {
            const double average = sum / validFolds;
            score.mse = average;
            if (average < bestMse) {
                bestMse = average;
                bestLambda = candidate;
            }
        }
        if (scores) scores->push_back(score);
    }
    diagOut() << "[提示] 最优λ搜索完成：λ=" << bestLambda << " | 交叉验证MSE=" << bestMse;
    return bestLambda;
}

}  // namespace matfit
