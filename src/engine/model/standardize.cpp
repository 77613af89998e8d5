// Moving between data units and the standardised scale the ridge solve works on.
#include "engine/model/coefficient_units.h"
#include "engine/numerics/deviation_floor.h"
#include "engine/text/diagnostics.h"
#include "engine/numerics/standardized_normal_equations.h"
#include "engine/model/ridge_reg.h"

namespace matfit {

void RidgeReg::recordFeatureScaling(const Scaling& features) {
    x_mean = features.mean;
    x_std = features.deviation;
    standardized = true;
    DiagLine line(DiagChannel::Output);
    line << "[提示] 特征标准化完成：均值=";
    for (double m : x_mean) line << m << " ";
    line << "| 标准差=";
    for (double s : x_std) line << s << " ";
}

void RidgeReg::recordLabelScaling(const Scaling& labels) {
    y_mean = labels.mean[0];
    y_std = labels.deviation[0];
    diagOut() << "[提示] 标签标准化完成：均值=" << y_mean << " | 标准差=" << y_std;
}

void RidgeReg::standardizeFeatures(Matrix& x) {
    if (x.empty() || x.front().empty()) return;
    const Scaling features = featureScaling(RowSelection{&x}, x.front().size());
    for (auto& row : x) standardizeRow(row, features, row.data());
    recordFeatureScaling(features);
}

void RidgeReg::standardizeLabels(std::vector<double>& y) {
    if (y.empty()) return;
    const Scaling labels = labelScaling(y);
    for (double& v : y) v = (v - labels.mean[0]) / labels.deviation[0];
    recordLabelScaling(labels);
}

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
    coef = dataUnitCoefficients(coef_std, x_mean, x_std, y_mean, y_std);
    if (coef.empty()) {
        diagErr() << "[错误] 系数维度与特征数不匹配：系数数=" << coef_std.size() << "，特征数=" << x_std.size();
        return;
    }
    DiagLine line(DiagChannel::Output);
    line << "[提示] 系数反标准化完成：原始截距=" << coef[0] << " | 原始斜率=";
    for (std::size_t j = 1; j < coef.size(); ++j) line << coef[j] << " ";
}

}  // namespace matfit
