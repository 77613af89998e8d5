// Ridge fit on standardised data and its error metrics.
#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/diagnostics.h"
#include "engine/ridge_reg.h"

namespace matfit {
namespace {

constexpr double kRelativeResidualFloor = 1e-8;
constexpr double kPercent = 100.0;
constexpr double kSstFloor = 1e-8;

bool rowsHoldAtLeast(const Matrix& x, std::size_t p) {
    return std::all_of(x.begin(), x.end(), [p](const auto& row) { return row.size() >= p; });
}

}  // namespace

// Standardises copies of the data, solves for coef_std on that scale, then derives predictions,
// metrics and data-unit coefficients from it. The order matters: standardising sets the means and
// deviations that toDataScale and backTransformCoefficients read, and computeMetrics needs y_pred.
bool RidgeReg::fit(const Matrix& x, const std::vector<double>& y, double ridgeLambda) {
    // Every row must hold the first row's p values; a shorter row would be read past its end.
    if (x.empty() || y.empty() || x.size() != y.size() || x.front().empty() || !rowsHoldAtLeast(x, x.front().size())) {
        diagErr() << "[错误] 特征和标签维度不匹配/为空：特征数=" << x.size() << "，标签数=" << y.size();
        return false;
    }
    Matrix xs = x;
    std::vector<double> ys = y;
    standardizeFeatures(xs);
    standardizeLabels(ys);
    lambda = ridgeLambda;
    n_samples = static_cast<std::int32_t>(xs.size());
    // Kept in data units, so the metrics compare against unscaled values.
    y_true = y;

    // Regularised normal equations (DᵀD + λP)β = Dᵀy with D = [1 | Xs] and P the
    // identity without its intercept entry. Forming DᵀD costs O(n·q²), the inverse O(q³).
    const std::size_t p = xs.front().size();
    const std::size_t q = p + 1;
    Matrix design(xs.size(), std::vector<double>(q, 0.0));
    for (std::size_t i = 0; i < xs.size(); ++i) {
        design[i][0] = 1.0;
        for (std::size_t j = 0; j < p; ++j) design[i][1 + j] = xs[i][j];
    }
    const Matrix designT = matTranspose(design);
    Matrix system = matMultiply(designT, design);
    if (system.empty()) return false;
    // Starts at 1 to leave the intercept unpenalised. A constant feature standardises to a column
    // of about zero, so a positive λ here is what keeps its diagonal entry away from 0 and the
    // system invertible.
    for (std::size_t i = 1; i < q; ++i) system[i][i] = ridgeLambda + system[i][i];

    Matrix inverse;
    if (!matInverse(system, inverse)) return false;
    Matrix targets(ys.size(), std::vector<double>(1, 0.0));
    for (std::size_t i = 0; i < ys.size(); ++i) targets[i][0] = ys[i];
    const Matrix rhs = matMultiply(designT, targets);
    if (rhs.empty()) return false;
    const Matrix beta = matMultiply(inverse, rhs);

    coef_std.clear();
    for (std::size_t r = 0; r < q; ++r) coef_std.push_back(beta[r][0]);
    y_pred = toDataScale(predictStandardizedRows(xs));
    computeMetrics();
    backTransformCoefficients();
    diagOut() << "[提示] 岭回归拟合完成：λ=" << ridgeLambda << " | MSE=" << mse << " | RMSE=" << rmse << " | R2=" << r2;
    return true;
}

// Expects rows already standardised and returns standardised predictions: coefficients [0.5, 2]
// and row [3] give 0.5 + 2·3 = 6.5. A row of the wrong width yields NaN instead of being dropped,
// so results stay aligned with the rows.
std::vector<double> RidgeReg::predictStandardizedRows(const Matrix& rows) const {
    std::vector<double> result;
    if (coef_std.empty() || rows.empty()) return result;
    result.reserve(rows.size());
    for (const auto& row : rows) {
        if (coef_std.size() != row.size() + 1) {
            result.push_back(std::numeric_limits<double>::quiet_NaN());
            continue;
        }
        double sum = coef_std[0];
        for (std::size_t j = 0; j < row.size(); ++j) sum += coef_std[j + 1] * row[j];
        result.push_back(sum);
    }
    return result;
}

// Computes the errors over the pairs where both values are finite.
void RidgeReg::computeMetrics() {
    abs_residuals.clear();
    rel_residuals.clear();
    if (y_true.empty() || y_pred.empty() || y_true.size() != y_pred.size()) {
        diagErr() << "[错误] 实验值和预测值维度不匹配/为空";
        mse = rmse = r2 = 0.0;
        return;
    }
    double sse = 0.0;
    double sumY = 0.0;
    double sumY2 = 0.0;
    for (std::size_t i = 0; i < y_true.size(); ++i) {
        const double truth = y_true[i];
        const double predicted = y_pred[i];
        if (!std::isfinite(predicted) || !std::isfinite(truth)) {
            diagErr() << "[警告] 第" << (i + 1) << "个样本值无效（NAN/INF），跳过";
            // A skipped pair adds nothing to the residual lists, so after one their positions no
            // longer match the sample numbers.
            continue;
        }
        const double d = predicted - truth;
        abs_residuals.push_back(std::fabs(d));
        // A percentage of the true value: truth 50 and prediction 45 give 10. Near a zero truth
        // the ratio would blow up, so 0 is stored.
        rel_residuals.push_back(std::fabs(truth) > kRelativeResidualFloor ? std::fabs(d) / std::fabs(truth) * kPercent
                                                                         : 0.0);
        sse += d * d;
        sumY += truth;
        sumY2 += truth * truth;
    }
    const std::size_t m = abs_residuals.size();
    if (m == 0) {
        mse = rmse = r2 = 0.0;
        return;
    }
    const double count = static_cast<double>(m);
    mse = sse / count;
    rmse = std::sqrt(mse);
    const double mean = sumY / count;
    // The sum of squares about the mean, from running totals in one pass: truths 1, 2, 3 give 14 −
    // 3·2·2 = 2. With an SSE of 0.5, R² is then 1 − 0.5/2 = 0.75.
    const double sst = sumY2 - count * mean * mean;
    // The absolute value is taken because rounding in the subtraction can leave a tiny negative
    // result.
    if (std::fabs(sst) < kSstFloor) {
        diagErr() << "[警告] 实验值无波动（SST=0），R2设为0";
        r2 = 0.0;
    } else {
        r2 = 1.0 - sse / sst;
        if (!(r2 <= 1.0)) r2 = 1.0;  // also turns NaN into 1
        // A fit worse than predicting the mean has a negative R² and is reported as 0.
        if (r2 < 0.0) r2 = 0.0;
    }
    diagOut() << "[调试] 误差计算完成：有效样本数=" << m << " | SSE=" << sse << " | SST=" << sst << " | 实验值均值=" << mean;
}

}  // namespace matfit
