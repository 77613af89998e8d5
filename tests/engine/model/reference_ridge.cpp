/*
 * Fits a ridge model by standardising copies of the features and targets, solving the penalised
 * normal equations with an explicit inverse and mapping the coefficients back to data units. The
 * scaling steps overwrite their input and leave their statistics in the model; the design matrix,
 * the predictions and the back-transform depend on both, so scaling comes first. The λ search
 * repeats that whole fit on each fold's training rows and scores it on the held-out rows.
 * Regrouping a sum or product here can change the last bit of a result.
 */
#include "model/reference_ridge.h"

#include <cmath>

#include "engine/model/coefficient_units.h"
#include "engine/model/model_checks.h"
#include "engine/numerics/deviation_floor.h"
#include "engine/numerics/linear_prediction.h"

namespace matfit::test {
namespace {

// Population deviation, dividing by n: 1, 2, 3 give √(2/3) ≈ 0.816. Below the floor it is 1, so a
// constant column is only centred and not divided by almost nothing. A NaN fails the comparison
// and is passed on.
double flooredDeviation(double sumOfSquares, double n) {
    const double s = std::sqrt(sumOfSquares / n);
    return s < kDeviationFloor ? 1.0 : s;
}

// Needs at least one row, and no row shorter than the first, whose length sets the column count.
// Extra values in a longer row stay unscaled and never reach the design matrix.
void standardizeColumns(RidgeModel& model, Matrix& x) {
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
}

void standardizeTargets(RidgeModel& model, std::vector<double>& y) {
    const double n = static_cast<double>(y.size());
    double sum = 0.0;
    for (double v : y) sum += v;
    model.y_mean = sum / n;
    double sumOfSquares = 0.0;
    for (double v : y) sumOfSquares += (v - model.y_mean) * (v - model.y_mean);
    model.y_std = flooredDeviation(sumOfSquares, n);
    for (double& v : y) v = (v - model.y_mean) / model.y_std;
}

/// Residuals, MSE, RMSE and R² (clamped to [0, 1], 0 for targets that do not vary) over
/// the samples whose target and prediction are both finite.
void addMetrics(RidgeFit& fit) {
    double sse = 0.0;
    for (std::size_t i = 0; i < fit.y_true.size(); ++i) {
        // Skipped samples leave no gap in the residual lists, so an index there need not be the
        // sample's index.
        if (!std::isfinite(fit.y_true[i]) || !std::isfinite(fit.y_pred[i])) continue;
        const double d = fit.y_pred[i] - fit.y_true[i];
        fit.abs_residuals.push_back(std::fabs(d));
        fit.rel_residuals.push_back(std::fabs(relativeResidualPercent(fit.y_true[i], fit.y_pred[i])));
        sse += d * d;
    }
    if (fit.abs_residuals.empty()) return;
    RidgeModel& model = fit.model;
    model.mse = sse / static_cast<double>(fit.abs_residuals.size());
    model.rmse = std::sqrt(model.mse);
    const TargetSpread spread = targetSpread(fit.y_true, fit.y_pred);
    model.r2 = spread.constant ? 0.0 : 1.0 - sse / spread.sumOfSquares;
    // Written as a negation so that a NaN also becomes 1; a plain `> 1.0` would let it through.
    if (!(model.r2 <= 1.0)) model.r2 = 1.0;
    if (model.r2 < 0.0) model.r2 = 0.0;
}

}  // namespace

std::optional<RidgeFit> referenceFit(const Matrix& x, const std::vector<double>& y, double lambda) {
    if (x.empty() || y.empty() || x.size() != y.size() || x.front().empty()) return std::nullopt;
    RidgeFit fit;
    RidgeModel& model = fit.model;
    Matrix xs = x;
    std::vector<double> ys = y;
    standardizeColumns(model, xs);
    standardizeTargets(model, ys);
    model.lambda = lambda;
    model.n_samples = static_cast<int>(xs.size());
    fit.y_true = y;
    const std::size_t q = xs.front().size() + 1;
    Matrix design(xs.size(), std::vector<double>(q, 0.0));
    for (std::size_t i = 0; i < xs.size(); ++i) {
        design[i][0] = 1.0;
        for (std::size_t j = 0; j + 1 < q; ++j) design[i][1 + j] = xs[i][j];
    }
    const Matrix designT = matTranspose(design);
    Matrix system = matMultiply(designT, design);
    Matrix penalty = matIdentity(static_cast<int>(q));
    // The intercept is not penalised. For x = 1, 2, 3, y = 3, 5, 7 and λ = 3 the system goes from
    // diag(3, 3) to diag(3, 6); with the right side (0, 3) that gives β = (0, 0.5).
    penalty[0][0] = 0.0;
    for (std::size_t i = 0; i < q; ++i) {
        for (std::size_t k = 0; k < q; ++k) system[i][k] = penalty[i][k] * lambda + system[i][k];
    }
    const std::optional<Matrix> inverse = matInverse(system);
    if (!inverse) return std::nullopt;
    Matrix targets(ys.size(), std::vector<double>(1));
    for (std::size_t i = 0; i < ys.size(); ++i) targets[i][0] = ys[i];
    const Matrix beta = matMultiply(*inverse, matMultiply(designT, targets));
    for (const auto& row : beta) model.coef_std.push_back(row[0]);
    // Predictions on the standardised scale, taken back to the property's unit.
    for (const auto& row : xs) fit.y_pred.push_back(predictExactRow(model.coef_std, row) * model.y_std + model.y_mean);
    // Needs y_pred complete. A row longer than the first has a NaN prediction, so it shapes the
    // solve but is left out of the metrics.
    addMetrics(fit);
    model.coef = dataUnitCoefficients(model.coef_std, model.x_mean, model.x_std, model.y_mean, model.y_std);
    if (fit.abs_residuals.empty() || model.coef.empty() || !allFinite(model.coef)) return std::nullopt;
    return fit;
}

LambdaSearch referenceSearchLambda(const Matrix& x, const std::vector<double>& y, int k, double lambdaLo,
                                   double lambdaHi, int steps) {
    LambdaSearch search;
    // A candidate must score below this to be chosen; if none does, the result stays at lambdaLo.
    double bestMse = 1e20;
    search.lambda = lambdaLo;
    const double step = (lambdaHi - lambdaLo) / steps;
    // Both ends are tried, which makes steps + 1 candidates: 0 to 1 in 4 steps gives 0, 0.25, 0.5,
    // 0.75 and 1.
    for (int j = 0; j <= steps; ++j) {
        const double candidate = j * step + lambdaLo;
        double sum = 0.0;
        int validFolds = 0;
        for (int f = 0; f < k; ++f) {
            const auto [trainX, trainY, testX, testY] = splitFold(x, y, f, k);
            if (trainX.empty() || testX.empty()) continue;
            const std::optional<RidgeFit> foldFit = referenceFit(trainX, trainY, candidate);
            if (!foldFit) continue;
            const RidgeModel& fold = foldFit->model;
            double squares = 0.0;
            for (std::size_t i = 0; i < testY.size(); ++i) {
                // The held-out row standardised with the fold's statistics.
                std::vector<double> z(testX[i].size());
                for (std::size_t c = 0; c < z.size(); ++c) z[c] = (testX[i][c] - fold.x_mean[c]) / fold.x_std[c];
                const double predicted = predictExactRow(fold.coef_std, z) * fold.y_std + fold.y_mean;
                squares += (predicted - testY[i]) * (predicted - testY[i]);
            }
            // Each fold adds its own mean, so folds weigh the same whatever their size: fold means
            // 1 and 3 give 2.
            sum += squares / static_cast<double>(testY.size());
            ++validFolds;
        }
        CvScore score;
        score.lambda = candidate;
        if (validFolds > 0) {
            score.mse = sum / validFolds;
            // The strict comparison keeps the earlier candidate on a tie, and a NaN score never
            // wins.
            if (*score.mse < bestMse) {
                bestMse = *score.mse;
                search.lambda = candidate;
            }
        }
        // Added even when no fold could be fitted, so scores[j] belongs to candidate j.
        search.scores.push_back(score);
    }
    return search;
}

}  // namespace matfit::test
