// The model file and the residual file: GBK text, CR LF line ends, numbers with '.'.
#include <algorithm>
#include <string>
#include <string_view>

#include "engine/text/diagnostics.h"
#include "engine/files/output_text.h"
#include "engine/text/gbk_text.h"
#include "engine/text/number_text.h"
#include "engine/model/ridge_reg.h"

namespace matfit {
namespace {

template <class T>
T valueOrZero(const std::vector<T>& values, std::size_t i) {
    return i < values.size() ? values[i] : T{};
}

}  // namespace

bool RidgeReg::exportModel(const std::string& path) const {
    if (feature_names.empty() || feature_min.empty() || feature_max.empty()) {
        diagErr() << "[错误] 未加载数据或未计算特征极值，无法导出";
        return false;
    }
    if (coef.empty()) {
        diagErr() << "[错误] 未完成模型拟合，无拟合系数可导出";
        return false;
    }
    const std::vector<std::size_t> columns = fittedColumns();
    const auto p = static_cast<std::int64_t>(columns.size());
    if (static_cast<std::int64_t>(coef.size()) != p + 1) {
        diagErr() << "[错误] 系数维度与特征数不匹配：系数数=" << coef.size() << "，特征数=" << p;
        return false;
    }

    OutputText text;
    text << gbk::kModelHeader << property_name;
    text.endLine();
    text << gbk::kModelIntercept;
    text.fixed(coef[0], 6) << gbk::kModelInterceptTail;
    text.endLine();
    for (std::int64_t i = 1; i <= p; ++i) {
        const std::size_t column = columns[static_cast<std::size_t>(i - 1)];
        text << std::to_string(i) << "," << feature_names[column] << ",";
        text.fixed(coef[static_cast<std::size_t>(i)], 6) << ",";
        // A data set whose first row is shorter than its header has no range for the
        // trailing names; those columns cannot have been fitted, but stay defensive.
        text.fixed(valueOrZero(feature_min, column), 6) << ",";
        text.fixed(valueOrZero(feature_max, column), 6);
        text.endLine();
    }
    text << gbk::kModelMetricsHeader;
    text.endLine();
    text << gbk::kModelLambda;
    text.fixed(lambda, 6).endLine();
    text << gbk::kModelMseName;
    text.fixed(mse, 6) << gbk::kModelMse;
    text.endLine();
    text << gbk::kModelRmseName;
    text.fixed(rmse, 6) << gbk::kModelRmse;
    text.endLine();
    text << gbk::kModelR2Name;
    text.fixed(r2, 6) << gbk::kModelR2;
    text.endLine();

    if (!text.writeTo(path)) return false;
    diagOut() << "[提示] 特征统计+拟合系数已导出到：" << path;
    return true;
}

bool RidgeReg::exportResults(const std::string& path) const {
    OutputText text;
    text << gbk::kResultsHeader;
    text.endLine();
    text << property_name << ",";
    text.fixed(lambda, 6) << ",";
    text.fixed(r2, 6) << ",";
    text.fixed(mse, 6) << ",";
    text.fixed(rmse, 6);
    text.endLine();
    text << gbk::kResultsSampleHeader;
    text.endLine();
    // A sample's line at a time, some thousands to a part: the text of a million
    // samples is never held whole.
    constexpr std::size_t kSamplesPerPart = 16384;
    std::size_t sample = 0;
    const bool written = text.writeTo(path, [&](OutputText& part) {
        for (const std::size_t end = std::min(y_true.size(), sample + kSamplesPerPart); sample < end; ++sample) {
            part << std::to_string(sample + 1) << ",";
            part.fixed(y_true[sample], 6) << ",";
            part.fixed(valueOrZero(y_pred, sample), 6) << ",";
            part.fixed(valueOrZero(abs_residuals, sample), 6) << ",";
            part.fixed(valueOrZero(rel_residuals, sample), 2);
            part.endLine();
        }
        return sample < y_true.size();
    });
    if (!written) return false;
    diagOut() << "[提示] 结果已导出到：" << path;
    return true;
}

}  // namespace matfit
