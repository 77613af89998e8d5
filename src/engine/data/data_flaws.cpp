#include "engine/data/data_flaws.h"

#include <cmath>

namespace matfit {

std::string sampleLineText(const DataSet& data, std::size_t sample) {
    const std::size_t line = data.lines.lineOf(sample);
    return line == 0 ? "第" + std::to_string(sample + 1) + "个样本" : "文件第" + std::to_string(line) + "行";
}

std::string nonFiniteText(double value) {
    if (std::isnan(value)) return "nan";
    return value > 0 ? "inf" : "-inf";
}

std::optional<std::string> firstRaggedRow(const DataSet& data) {
    if (data.rows.empty()) return std::nullopt;
    // Counted with the property: the numbers the user sees on the line.
    const std::size_t expected = data.rows.front().size() + 1;
    for (std::size_t i = 1; i < data.rows.size(); ++i) {
        const std::size_t count = data.rows[i].size() + 1;
        if (count == expected) continue;
        if (count < expected) {
            return sampleLineText(data, i) + "只有" + std::to_string(count) + "个数值（第一行有" + std::to_string(expected) +
                   "个）：第" + std::to_string(count + 1) + "列不是数字，或该行到此结束";
        }
        return sampleLineText(data, i) + "有" + std::to_string(count) + "个数值，比第一行多" +
               std::to_string(count - expected) + "个";
    }
    return std::nullopt;
}

std::optional<std::string> firstNonFiniteValue(const DataSet& data, std::size_t startCol) {
    const auto located = [&](std::size_t sample, std::size_t column, double value) {
        return sampleLineText(data, sample) + "第" + std::to_string(column + 1) + "列的值不是有限数（" + nonFiniteText(value) +
               "）";
    };
    for (std::size_t i = 0; i < data.rows.size(); ++i) {
        const auto& row = data.rows[i];
        for (std::size_t j = startCol; j < row.size(); ++j) {
            if (!std::isfinite(row[j])) return located(i, j, row[j]);
        }
        if (i < data.targets.size() && !std::isfinite(data.targets[i])) return located(i, row.size(), data.targets[i]);
    }
    return std::nullopt;
}

}  // namespace matfit
