// Moving between data units and the standardised scale the ridge solve works on.
#include <algorithm>
#include <cmath>

#include "engine/diagnostics.h"
#include "engine/ridge_reg.h"

namespace matfit {
namespace {

constexpr double kDeviationFloor = 1e-8;
constexpr double kReplacementDeviation = 1.0;

// Divides by the count, not the count less one: values 2 and 6 have squared deviations summing to
// 8, giving √(8/2) = 2. A nearly constant column gets 1 instead, so later divisions by the
// deviation cannot blow up.
double flooredDeviation(double sumOfSquares, double count) {
    const double s = std::sqrt(sumOfSquares / count);
    return s < kDeviationFloor ? kReplacementDeviation : s;
}

}  // namespace

// Works in place and records the means and deviations for converting back. The first row sets the
// column count, and every other row must hold at least that many values. Empty input changes
// nothing.
void RidgeReg::standardizeFeatures(Matrix& x) {
    if (x.empty() || x.front().empty()) return;
    const std::size_t p = x.front().size();
    const double n = static_cast<double>(x.size());
    x_mean.assign(p, 0.0);
    x_std.assign(p, 0.0);
    // Row by row with one accumulator per column: each column is still summed in row
    // order, without striding across every row once per column.
    std::vector<double> sums(p, 0.0);
    for (const auto& row : x) {
        for (std::size_t j = 0; j < p; ++j) sums[j] += row[j];
    }
    for (std::size_t j = 0; j < p; ++j) x_mean[j] = sums[j] / n;
    std::fill(sums.begin(), sums.end(), 0.0);
    for (const auto& row : x) {
        for (std::size_t j = 0; j < p; ++j) {
            // Deviations need the finished means, hence a second pass over the rows.
            const double d = row[j] - x_mean[j];
            sums[j] += d * d;
        }
    }
    for (std::size_t j = 0; j < p; ++j) x_std[j] = flooredDeviation(sums[j], n);
    for (auto& row : x) {
        for (std::size_t j = 0; j < p; ++j) row[j] = (row[j] - x_mean[j]) / x_std[j];
    }
    // Lets backTransformCoefficients use the recorded scaling; without this flag it copies the
    // coefficients unchanged.
    standardized = true;

    DiagLine line(DiagChannel::Output);
    line << "[提示] 特征标准化完成：均值=";
    for (double m : x_mean) line << m << " ";
    line << "| 标准差=";
    for (double s : x_std) line << s << " ";
}

void RidgeReg::standardizeLabels(std::vector<double>& y) {
    if (y.empty()) return;
    const double n = static_cast<double>(y.size());
    double sum = 0.0;
    for (double v : y) sum += v;
    y_mean = sum / n;
    double sumOfSquares = 0.0;
    for (double v : y) {
        const double d = v - y_mean;
        sumOfSquares += d * d;
    }
    y_std = flooredDeviation(sumOfSquares, n);
    for (double& v : y) v = (v - y_mean) / y_std;
    diagOut() << "[提示] 标签标准化完成：均值=" << y_mean << " | 标准差=" << y_std;
}

// Undoes standardizeLabels, which must have set y_mean and y_std for the same fit.
std::vector<double> RidgeReg::toDataScale(const std::vector<double>& v) const {
    std::vector<double> result;
    result.reserve(v.size());
    for (double value : v) result.push_back(value * y_std + y_mean);
    return result;
}

void RidgeReg::backTransformCoefficients() {
    if (coef_std.empty() || !standardized || x_std.empty() || y_std < kDeviationFloor) {
        coef = coef_std;
        return;
    }
    coef.clear();
    const std::size_t p = x_std.size();
    // One coefficient per feature plus the intercept is required; on a mismatch coef is left
    // empty, having just been cleared.
    if (coef_std.size() != p + 1) {
        diagErr() << "[错误] 系数维度与特征数不匹配：系数数=" << coef_std.size() << "，特征数=" << p;
        return;
    }
    std::vector<double> slopes(p);
    double shift = 0.0;
    for (std::size_t j = 1; j <= p; ++j) {
        // Take y_mean 10, y_std 2, x_mean 3, x_std 4 and standardised coefficients [0, 0.5]. The
        // slope is 2·0.5/4 = 0.25, the shift 0.5·3/4 = 0.375 and the intercept 10 + 0 − 0.75 =
        // 9.25. At x = 7 both scales agree on 11.
        slopes[j - 1] = (y_std * coef_std[j]) / x_std[j - 1];
        shift += (coef_std[j] * x_mean[j - 1]) / x_std[j - 1];
    }
    const double intercept = y_mean + coef_std[0] * y_std - shift * y_std;
    coef.reserve(p + 1);
    coef.push_back(intercept);
    coef.insert(coef.end(), slopes.begin(), slopes.end());

    DiagLine line(DiagChannel::Output);
    line << "[提示] 系数反标准化完成：原始截距=" << intercept << " | 原始斜率=";
    for (double a : slopes) line << a << " ";
}

}  // namespace matfit
