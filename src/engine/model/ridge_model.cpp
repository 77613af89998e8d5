// The ridge fit on standardised data, its error metrics and the model's prediction.
#include "engine/model/ridge_model.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/model/coefficient_units.h"
#include "engine/model/model_checks.h"
#include "engine/model/r_squared.h"
#include "engine/numerics/deviation_floor.h"
#include "engine/numerics/linear_prediction.h"
#include "engine/numerics/parallel.h"
#include "engine/numerics/ridge_equations.h"
#include "engine/text/diagnostics.h"

namespace matfit {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

/// The model's scaling as the standardisation of a row takes it.
Scaling featureScalingOf(const RidgeModel& model) { return Scaling{model.x_mean, model.x_std}; }

void reportScaling(const RidgeModel& model) {
    {
        DiagLine line(DiagChannel::Output);
        line << "[提示] 特征标准化完成：均值=";
        for (double m : model.x_mean) line << m << " ";
        line << "| 标准差=";
        for (double s : model.x_std) line << s << " ";
    }
    diagOut() << "[提示] 标签标准化完成：均值=" << model.y_mean << " | 标准差=" << model.y_std;
}

/// The data-unit coefficients of the standardised ones.
std::vector<double> backTransformed(const RidgeModel& model) {
    if (model.coef_std.empty() || model.x_std.empty() || model.y_std < kDeviationFloor) return model.coef_std;
    std::vector<double> coef =
        dataUnitCoefficients(model.coef_std, model.x_mean, model.x_std, model.y_mean, model.y_std);
    if (coef.empty()) {
        diagErr() << "[错误] 系数维度与特征数不匹配：系数数=" << model.coef_std.size() << "，特征数=" << model.x_std.size();
        return coef;
    }
    DiagLine line(DiagChannel::Output);
    line << "[提示] 系数反标准化完成：原始截距=" << coef[0] << " | 原始斜率=";
    for (std::size_t j = 1; j < coef.size(); ++j) line << coef[j] << " ";
    return coef;
}

/// Residuals, MSE, RMSE and R² of y_pred against y_true over the samples where both are
/// finite; R² = 1 − SSE/SST with SST = Σ(y − ȳ)², 0 when the targets do not vary
/// (TargetSpread), whatever their unit.
void computeMetrics(RidgeFit& fit) {
    RidgeModel& model = fit.model;
    const std::vector<double>& y_true = fit.y_true;
    const std::vector<double>& y_pred = fit.y_pred;
    double sse = 0.0;
    fit.abs_residuals.reserve(y_true.size());
    fit.rel_residuals.reserve(y_true.size());
    for (std::size_t i = 0; i < y_true.size(); ++i) {
        const double truth = y_true[i];
        const double predicted = y_pred[i];
        if (!std::isfinite(predicted) || !std::isfinite(truth)) {
            diagErr() << "[警告] 第" << (i + 1) << "个样本值无效（NAN/INF），跳过";
            continue;
        }
        const double d = predicted - truth;
        fit.abs_residuals.push_back(std::fabs(d));
        fit.rel_residuals.push_back(std::fabs(relativeResidualPercent(truth, predicted)));
        sse += d * d;
    }
    const std::size_t m = fit.abs_residuals.size();
    if (m == 0) return;
    model.mse = sse / static_cast<double>(m);
    model.rmse = std::sqrt(model.mse);
    // The same samples as above: those with a finite target and prediction.
    const TargetSpread spread = targetSpread(y_true, y_pred);
    const double sst = spread.sumOfSquares;
    if (spread.constant) {
        diagErr() << "[警告] 实验值无波动（SST=0），R2设为0";
        model.r2 = 0.0;
    } else {
        model.r2 = inSampleRSquared(sse, sst);
    }
    diagOut() << "[调试] 误差计算完成：有效样本数=" << m << " | SSE=" << sse << " | SST=" << sst
              << " | 实验值均值=" << spread.mean;
}

}  // namespace

double RidgeModel::predict(const std::vector<double>& row) const {
    if (coef_std.empty() || row.size() != coef_std.size() - 1 || x_mean.size() != row.size()) return kNaN;
    std::vector<double> z(row.size());
    standardizeRow(row, featureScalingOf(*this), z.data());
    return linearPrediction(coef_std, z.data()) * y_std + y_mean;
}

namespace {

/// Whether a fit can take `x` and `y` (fittable); says why not when it cannot.
bool fittableOrSaid(const Matrix& x, const std::vector<double>& y) {
    if (fittable(x, y)) return true;
    diagErr() << "[错误] 特征和标签维度不匹配/为空：特征数=" << x.size() << "，标签数=" << y.size();
    return false;
}

}  // namespace

std::optional<RidgeFit> fitRidge(const Matrix& x, const std::vector<double>& y, double lambda) {
    if (!fittableOrSaid(x, y)) return std::nullopt;
    const RowSelection rows{&x};
    const Scaling features = featureScaling(rows, x.front().size());
    const Scaling labels = labelScaling(y);
    return fitRidge(x, y, lambda, features, labels, ridgeEquations(rows, y, features, labels));
}

std::optional<RidgeFit> fitRidge(const Matrix& x, const std::vector<double>& y, double lambda,
                                 const Scaling& features, const Scaling& labels, RidgeEquations equations) {
    if (!fittableOrSaid(x, y)) return std::nullopt;
    const std::size_t p = x.front().size();
    RidgeFit fit;
    RidgeModel& model = fit.model;
    model.x_mean = features.mean;
    model.x_std = features.deviation;
    model.y_mean = labels.mean[0];
    model.y_std = labels.deviation[0];
    reportScaling(model);
    model.lambda = lambda;
    model.n_samples = static_cast<std::int32_t>(x.size());
    fit.y_true = y;

    // Regularised normal equations (DᵀD + λP)β = Dᵀys of D = [1 | standardised X], P the
    // identity without its intercept entry.
    model.coef_std = solveStandardizedRidge(std::move(equations), lambda);
    if (model.coef_std.empty()) return std::nullopt;

    // Training predictions in data units, rows spread over the cores; a row longer than
    // the first has no prediction.
    fit.y_pred.assign(x.size(), kNaN);
    constexpr std::size_t kRowsPerTask = 4096;
    parallelFor((x.size() + kRowsPerTask - 1) / kRowsPerTask, x.size() * p * 4, [&](std::size_t task) {
        std::vector<double> z(p);
        for (std::size_t i = task * kRowsPerTask; i < std::min(x.size(), (task + 1) * kRowsPerTask); ++i) {
            if (x[i].size() != p) continue;
            standardizeRow(x[i], features, z.data());
            fit.y_pred[i] = linearPrediction(model.coef_std, z.data()) * model.y_std + model.y_mean;
        }
    });
    computeMetrics(fit);
    model.coef = backTransformed(model);
    diagOut() << "[提示] 岭回归拟合完成：λ=" << lambda << " | MSE=" << model.mse << " | RMSE=" << model.rmse
              << " | R2=" << model.r2;
    // A fit without a usable model must not be reported as one: no valid sample (e.g. a
    // "nan" in the data) or coefficients that are missing or not finite.
    if (fit.abs_residuals.empty() || model.coef.empty() || !allFinite(model.coef)) return std::nullopt;
    return fit;
}

}  // namespace matfit
