// The model file (GBK, CR LF line ends, numbers "%.6f"): the header with the property,
// the intercept, one line per feature with its range, the metrics. Written from a fit
// and read back for prediction.
#include "engine/files/model_csv.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "engine/files/output_text.h"
#include "engine/text/diagnostics.h"
#include "engine/text/gbk_text.h"
#include "engine/text/number_parse.h"
#include "engine/text/number_text.h"
#include "engine/text/text_lines.h"

namespace matfit {
namespace {

/// A number that fills all of `field`, read as the data file reader reads numbers.
std::optional<double> wholeNumber(std::string_view field) {
    const auto number = parseLeadingNumber(field);
    if (!number || number->length != field.size()) return std::nullopt;
    return number->value;
}

/// The number that `line` holds between `prefix` and `suffix`.
std::optional<double> numberBetween(std::string_view line, std::string_view prefix, std::string_view suffix) {
    if (line.size() < prefix.size() + suffix.size() || !line.starts_with(prefix) || !line.ends_with(suffix)) {
        return std::nullopt;
    }
    return wholeNumber(line.substr(prefix.size(), line.size() - prefix.size() - suffix.size()));
}

/// Half a unit of the last digit of the number `field` writes ("2.345000" → 5e-7,
/// "12" → 0.5, "1.5e-3" → 5e-5): how far the value it stood for may lie from it.
double halfUnitOfLastDigit(std::string_view field) {
    const std::size_t exponentAt = field.find_first_of("eE");
    const std::string_view mantissa = field.substr(0, exponentAt);
    const std::size_t point = mantissa.find('.');
    const auto decimals = static_cast<int>(point == std::string_view::npos ? 0 : mantissa.size() - point - 1);
    int exponent = 0;
    if (exponentAt != std::string_view::npos) {
        // A finite number's exponent is a few hundred at most, unless it is zero.
        if (const auto number = wholeNumber(field.substr(exponentAt + 1)))
            exponent = static_cast<int>(std::clamp(*number, -1000.0, 1000.0));
    }
    return 0.5 * std::pow(10.0, exponent - decimals);
}

struct FeatureLine {
    std::string_view name;
    double coef = 0.0;
    double min = 0.0;
    double max = 0.0;
    double rangeRounding = 0.0;
};

/// "index,name,coef,min,max" for the 1-based feature `index`.
std::optional<FeatureLine> featureLine(std::string_view line, std::size_t index) {
    constexpr std::size_t kFields = 5;
    std::string_view fields[kFields];
    for (std::size_t i = 0; i + 1 < kFields; ++i) {
        const std::size_t comma = line.find(',');
        if (comma == std::string_view::npos) return std::nullopt;
        fields[i] = line.substr(0, comma);
        line.remove_prefix(comma + 1);
    }
    if (line.find(',') != std::string_view::npos || fields[0] != std::to_string(index)) return std::nullopt;
    fields[kFields - 1] = line;
    const auto coef = wholeNumber(fields[2]);
    const auto min = wholeNumber(fields[3]);
    const auto max = wholeNumber(fields[4]);
    if (!coef || !min || !max) return std::nullopt;
    return FeatureLine{fields[1], *coef, *min, *max,
                       std::max(halfUnitOfLastDigit(fields[3]), halfUnitOfLastDigit(fields[4]))};
}

/// A metric line after the metrics header: `prefix`, the number, `suffix`.
struct MetricLine {
    std::string_view name;  ///< for the error when the file ends before it
    std::string_view prefix;
    std::string_view suffix;
    double SavedModel::*field;
};

constexpr MetricLine kMetricLines[] = {
    {"λ", gbk::kModelLambda, {}, &SavedModel::lambda},
    {"MSE", gbk::kModelMseName, gbk::kModelMse, &SavedModel::mse},
    {"RMSE", gbk::kModelRmseName, gbk::kModelRmse, &SavedModel::rmse},
    {"R2", gbk::kModelR2Name, gbk::kModelR2, &SavedModel::r2},
};

}  // namespace

bool exportModel(const std::string& path, const DataSet& data, const ColumnSelection& selection,
                 const RidgeModel& model) {
    const std::vector<std::string>& feature_names = data.featureNames;
    const std::vector<double>& feature_min = data.columnMin;
    const std::vector<double>& feature_max = data.columnMax;
    const std::vector<double>& coef = model.coef;
    if (feature_names.empty() || feature_min.empty() || feature_max.empty()) {
        diagErr() << "[错误] 未加载数据或未计算特征极值，无法导出";
        return false;
    }
    if (coef.empty()) {
        diagErr() << "[错误] 未完成模型拟合，无拟合系数可导出";
        return false;
    }
    const std::vector<std::size_t> columns = selection.fittedColumns(feature_names.size());
    const auto p = static_cast<std::int64_t>(columns.size());
    if (static_cast<std::int64_t>(coef.size()) != p + 1) {
        diagErr() << "[错误] 系数维度与特征数不匹配：系数数=" << coef.size() << "，特征数=" << p;
        return false;
    }

    OutputText text;
    text << gbk::kModelHeader << data.propertyName;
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
    text.fixed(model.lambda, 6).endLine();
    text << gbk::kModelMseName;
    text.fixed(model.mse, 6) << gbk::kModelMse;
    text.endLine();
    text << gbk::kModelRmseName;
    text.fixed(model.rmse, 6) << gbk::kModelRmse;
    text.endLine();
    text << gbk::kModelR2Name;
    text.fixed(model.r2, 6) << gbk::kModelR2;
    text.endLine();

    if (!text.writeTo(path)) return false;
    diagOut() << "[提示] 特征统计+拟合系数已导出到：" << path;
    return true;
}

SavedModelRead parseModelFile(std::string_view bytes, const GbkToUtf8& gbkToUtf8) {
    const auto utf8 = [&](std::string_view gbk) { return gbkToUtf8 ? gbkToUtf8(gbk) : std::string(gbk); };
    std::string_view rest = bytes;
    std::size_t lineNumber = 0;
    const auto nextLine = [&]() -> std::optional<std::string_view> {
        if (rest.empty()) return std::nullopt;
        ++lineNumber;
        return takeLine(rest);
    };
    const auto unreadable = [&] {
        return SavedModelRead{std::nullopt, "模型文件第" + std::to_string(lineNumber) + "行无法读取"};
    };
    const auto missing = [](std::string_view what) {
        return SavedModelRead{std::nullopt, "模型文件缺少" + std::string(what)};
    };

    std::optional<std::string_view> line = nextLine();
    if (!line || !line->starts_with(gbk::kModelHeader)) return {std::nullopt, std::string(kNotAModelFile)};
    SavedModel model;
    model.property = utf8(line->substr(gbk::kModelHeader.size()));

    if (!(line = nextLine())) return missing("截距");
    const auto intercept = numberBetween(*line, gbk::kModelIntercept, gbk::kModelInterceptTail);
    if (!intercept) return unreadable();
    model.intercept = *intercept;

    while (true) {
        if (!(line = nextLine())) return missing("模型指标");
        if (*line == gbk::kModelMetricsHeader) break;
        const auto feature = featureLine(*line, model.features.size() + 1);
        if (!feature) return unreadable();
        model.features.push_back(utf8(feature->name));
        model.coefficients.push_back(feature->coef);
        model.featureMin.push_back(feature->min);
        model.featureMax.push_back(feature->max);
        model.rangeRounding.push_back(feature->rangeRounding);
    }

    for (const MetricLine& metric : kMetricLines) {
        if (!(line = nextLine())) return missing(metric.name);
        const auto value = numberBetween(*line, metric.prefix, metric.suffix);
        if (!value) return unreadable();
        model.*metric.field = *value;
    }
    // The last line end leaves nothing; empty lines after it are allowed, text is not.
    while ((line = nextLine())) {
        if (!line->empty()) return unreadable();
    }
    return {std::move(model), {}};
}

}  // namespace matfit
