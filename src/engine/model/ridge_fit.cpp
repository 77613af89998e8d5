// Ridge fit on standardised data and its error metrics.
#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/text/diagnostics.h"
#include "engine/numerics/linear_prediction.h"
#include "engine/numerics/parallel.h"
#include "engine/numerics/ridge_equations.h"
#include "engine/model/model_checks.h"
#include "engine/model/r_squared.h"
#include "engine/model/ridge_reg.h"

namespace matfit {
bool RidgeReg::fit(const Matrix& x, const std::vector<double>& y, double ridgeLambda) {
    if (!fittable(x, y)) {
        diagErr() << "[错误] 特征和标签维度不匹配/为空：特征数=" << x.size() << "，标签数=" << y.size();
        return false;
    }
    // The work happens on a scratch model whose results are moved in at the end: running
    // out of memory midway throws before this model has changed.
    RidgeReg trial;
    const bool solved = trial.fitFittable(x, y, ridgeLambda);
    x_mean = std::move(trial.x_mean);
    x_std = std::move(trial.x_std);
    standardized = trial.standardized;
    y_mean = trial.y_mean;
    y_std = trial.y_std;
    lambda = trial.lambda;
    n_samples = trial.n_samples;
    y_true = std::move(trial.y_true);
    if (!solved) return false;
    coef_std = std::move(trial.coef_std);
    y_pred = std::move(trial.y_pred);
    abs_residuals = std::move(trial.abs_residuals);
    rel_residuals = std::move(trial.rel_residuals);
    mse = trial.mse;
    rmse = trial.rmse;
    r2 = trial.r2;
    coef = std::move(trial.coef);
    return true;
}

bool RidgeReg::fitFittable(const Matrix& x, const std::vector<double>& y, double ridgeLambda) {
    const RowSelection rows{&x};
    const std::size_t p = x.front().size();
    const Scaling features = featureScaling(rows, p);
    const Scaling labels = labelScaling(y);
    recordFeatureScaling(features);
    recordLabelScaling(labels);
    lambda = ridgeLambda;
    n_samples = static_cast<std::int32_t>(x.size());
    y_true = y;

    // Regularised normal equations (DᵀD + λP)β = Dᵀys of D = [1 | standardised X], P the
    // identity without its intercept entry: O(n·q²) to form, O(q³) to solve (or their
    // kernel form when the coefficients far outnumber the rows).
    std::vector<double> beta = solveStandardizedRidge(ridgeEquations(rows, y, features, labels), ridgeLambda);
    if (beta.empty()) return false;
    coef_std = std::move(beta);

    // Training predictions in data units, rows spread over the cores; a row longer than
    // the first has no prediction.
    y_pred.assign(x.size(), std::numeric_limits<double>::quiet_NaN());
    constexpr std::size_t kRowsPerTask = 4096;
    parallelFor((x.size() + kRowsPerTask - 1) / kRowsPerTask, x.size() * p * 4, [&](std::size_t task) {
        std::vector<double> z(p);
        for (std::size_t i = task * kRowsPerTask; i < std::min(x.size(), (task + 1) * kRowsPerTask); ++i) {
            if (x[i].size() != p) continue;
            standardizeRow(x[i], features, z.data());
            y_pred[i] = linearPrediction(coef_std, z.data()) * y_std + y_mean;
        }
    });
    computeMetrics();
    backTransformCoefficients();
    diagOut() << "[提示] 岭回归拟合完成：λ=" << ridgeLambda << " | MSE=" << mse << " | RMSE=" << rmse << " | R2=" << r2;
    return true;
}

std::vector<double> RidgeReg::predictStandardizedRows(const Matrix& rows) const {
    std::vector<double> result;
    if (coef_std.empty() || rows.empty()) return result;
    result.reserve(rows.size());
    for (const auto& row : rows) result.push_back(predictExactRow(coef_std, row));
    return result;
}

void RidgeReg::computeMetrics() {
    abs_residuals.clear();
    rel_residuals.clear();
    if (y_true.empty() || y_pred.empty() || y_true.size() != y_pred.size()) {
        diagErr() << "[错误] 实验值和预测值维度不匹配/为空";
        mse = rmse = r2 = 0.0;
        return;
    }
    double sse = 0.0;
    for (std::size_t i = 0; i < y_true.size(); ++i) {
        const double truth = y_true[i];
        const double predicted = y_pred[i];
        if (!std::isfinite(predicted) || !std::isfinite(truth)) {
            diagErr() << "[警告] 第" << (i + 1) << "个样本值无效（NAN/INF），跳过";
            continue;
        }
        const double d = predicted - truth;
        abs_residuals.push_back(std::fabs(d));
        rel_residuals.push_back(std::fabs(relativeResidualPercent(truth, predicted)));
        sse += d * d;
    }
    const std::size_t m = abs_residuals.size();
    if (m == 0) {
        mse = rmse = r2 = 0.0;
        return;
    }
    mse = sse / static_cast<double>(m);
    rmse = std::sqrt(mse);
    // The same samples as above: those with a finite target and prediction.
    const TargetSpread spread = targetSpread(y_true, y_pred);
    const double mean = spread.mean;
    const double sst = spread.sumOfSquares;
    if (spread.constant) {
        diagErr() << "[警告] 实验值无波动（SST=0），R2设为0";
        r2 = 0.0;
    } else {
        r2 = inSampleRSquared(sse, sst);
    }
    diagOut() << "[调试] 误差计算完成：有效样本数=" << m << " | SSE=" << sse << " | SST=" << sst << " | 实验值均值=" << mean;
}

}  // namespace matfit
