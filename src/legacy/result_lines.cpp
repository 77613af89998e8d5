#include "legacy/result_lines.h"

#include <algorithm>

#include "engine/text/float_text.h"
#include "engine/numerics/linear_prediction.h"
#include "legacy/normal_equations.h"

namespace matfit {

std::vector<double> columnMeans(const Matrix& rows) {
    std::vector<double> means(featureCount(rows), 0.0);
    for (const auto& row : rows) {
        for (std::size_t j = 0; j < means.size(); ++j) means[j] += row[j];
    }
    for (double& mean : means) mean /= static_cast<double>(rows.size());
    return means;
}

std::string formulaLine(const std::string& propertyName, const std::vector<double>& coefficients,
                        const std::vector<std::string>& oxideNames, const LegacyLog& log) {
    const auto fixed = [&](double value) { return floatToStrFixed(value, 10, 6, log.decimalSeparator); };
    std::string line = propertyName + " = " + fixed(coefficients.empty() ? 0.0 : coefficients[0]);
    const std::size_t terms = std::min(oxideNames.size(), coefficients.empty() ? 0 : coefficients.size() - 1);
    for (std::size_t i = 0; i < terms; ++i) {
        const double c = coefficients[i + 1];
        if (c >= 0) line += " + ";
        line += fixed(c) + "×" + log.fileText(oxideNames[i]);
    }
    return line;
}

std::string meansLine(const std::vector<std::string>& oxideNames, const std::vector<double>& means,
                      const LegacyLog& log) {
    std::string line = "自变量均值：";
    const std::size_t count = std::min(oxideNames.size(), means.size());
    for (std::size_t j = 0; j < count; ++j) {
        if (j > 0) line += ", ";
        line += log.fileText(oxideNames[j]) + "=" + floatToStrFixed(means[j], 6, 1, log.decimalSeparator) + "%";
    }
    return line;
}

std::string predictionLine(const std::string& propertyName, const std::vector<double>& coefficients,
                           const std::vector<double>& means, const LegacyLog& log) {
    return propertyName + "预测值：" + floatToStrFixed(predictZeroPaddedRow(coefficients, means), 10, 6, log.decimalSeparator);
}

}  // namespace matfit
