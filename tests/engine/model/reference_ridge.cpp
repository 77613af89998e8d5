#include "model/reference_ridge.h"

#include <cmath>

#include "engine/numerics/deviation_floor.h"

namespace matfit::test {
namespace {

double flooredDeviation(double sumOfSquares, double n) {
    const double s = std::sqrt(sumOfSquares / n);
    return s < kDeviationFloor ? 1.0 : s;
}

void standardizeColumns(RidgeReg& model, Matrix& x) {
    const std::size_t p = x.front().size();
    const double n = static_cast<double>(x.size());
    model.x_mean.assign(p, 0.0);
    model.x_std.assign(p, 0.0);
    for (std::size_t j = 0; j < p; ++j) {
        double sum = 0.0;
        for (const auto& row : x) sum += row[j];
        model.x_mean[j] = sum / n;
    }
    for (std::size_t j = 0; j < p; ++j) {
        double sumOfSquares = 0.0;
        for (const auto& row : x) sumOfSquares += (row[j] - model.x_mean[j]) * (row[j] - model.x_mean[j]);
        model.x_std[j] = flooredDeviation(sumOfSquares, n);
    }
    for (auto& row : x) {
        for (std::size_t j = 0; j < p; ++j) row[j] = (row[j] - model.x_mean[j]) / model.x_std[j];
    }
    model.standardized = true;
}

void standardizeTargets(RidgeReg& model, std::vector<double>& y) {
    const double n = static_cast<double>(y.size());
    double sum = 0.0;
    for (double v : y) sum += v;
    model.y_mean = sum / n;
    double sumOfSquares = 0.0;
    for (double v : y) sumOfSquares += (v - model.y_mean) * (v - model.y_mean);
    model.y_std = flooredDeviation(sumOfSquares, n);
    for (double& v : y) v = (v - model.y_mean) / model.y_std;
}

}  // namespace

bool referenceFit(RidgeReg& model, const Matrix& x, const std::vector<double>& y, double lambda) {
    if (x.empty() || y.empty() || x.size() != y.size() || x.front().empty()) return false;
    Matrix xs = x;
    std::vector<double> ys = y;
    standardizeColumns(model, xs);
    standardizeTargets(model, ys);
    model.lambda = lambda;
    model.n_samples = static_cast<int>(xs.size());
    model.y_true = y;
    const std::size_t q = xs.front().size() + 1;
    Matrix design(xs.size(), std::vector<double>(q, 0.0));
    for (std::size_t i = 0; i < xs.size(); ++i) {
        design[i][0] = 1.0;
        for (std::size_t j = 0; j + 1 < q; ++j) design[i][1 + j] = xs[i][j];
    }
    const Matrix designT = matTranspose(design);
    Matrix system = matMultiply(designT, design);
    Matrix penalty = matIdentity(static_cast<int>(q));
    penalty[0][0] = 0.0;
    for (std::size_t i = 0; i < q; ++i) {
        for (std::size_t k = 0; k < q; ++k) system[i][k] = penalty[i][k] * lambda + system[i][k];
    }
    const std::optional<Matrix> inverse = matInverse(system);
    if (!inverse) return false;
    Matrix targets(ys.size(), std::vector<double>(1));
    for (std::size_t i = 0; i < ys.size(); ++i) targets[i][0] = ys[i];
    const Matrix beta = matMultiply(*inverse, matMultiply(designT, targets));
    model.coef_std.clear();
    for (const auto& row : beta) model.coef_std.push_back(row[0]);
    model.y_pred = model.toDataScale(model.predictStandardizedRows(xs));
    model.computeMetrics();
    model.backTransformCoefficients();
    return true;
}

LambdaSearch referenceSearchLambda(const Matrix& x, const std::vector<double>& y, int k, double lambdaLo,
                                   double lambdaHi, int steps) {
    LambdaSearch search;
    double bestMse = 1e20;
    search.lambda = lambdaLo;
    const double step = (lambdaHi - lambdaLo) / steps;
    for (int j = 0; j <= steps; ++j) {
        const double candidate = j * step + lambdaLo;
        double sum = 0.0;
        int validFolds = 0;
        for (int f = 0; f < k; ++f) {
            const auto [trainX, trainY, testX, testY] = splitFold(x, y, f, k);
            if (trainX.empty() || testX.empty()) continue;
            RidgeReg foldModel;
            if (!referenceFit(foldModel, trainX, trainY, candidate)) continue;
            const std::vector<double> predicted = foldModel.predictRows(testX);
            double squares = 0.0;
            for (std::size_t i = 0; i < testY.size(); ++i) squares += (predicted[i] - testY[i]) * (predicted[i] - testY[i]);
            sum += squares / static_cast<double>(testY.size());
            ++validFolds;
        }
        CvScore score;
        score.lambda = candidate;
        if (validFolds > 0) {
            score.mse = sum / validFolds;
            if (*score.mse < bestMse) {
                bestMse = *score.mse;
                search.lambda = candidate;
            }
        }
        search.scores.push_back(score);
    }
    return search;
}

}  // namespace matfit::test
