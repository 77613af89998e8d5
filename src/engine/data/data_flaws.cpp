#include "engine/data/data_flaws.h"

#include <algorithm>
#include <cmath>

#include "engine/numerics/parallel.h"

namespace matfit {

std::string sampleLineText(const SampleLines& lines, std::size_t sample) {
    const std::size_t line = lines.lineOf(sample);
    return line == 0 ? "第" + std::to_string(sample + 1) + "个样本" : "文件第" + std::to_string(line) + "行";
}

std::string nonFiniteText(double value) {
    if (std::isnan(value)) return "nan";
    return value > 0 ? "inf" : "-inf";
}

bool isRaggedRow(const Matrix& rows, std::size_t sample) {
    return sample < rows.size() && rows[sample].size() != rows.front().size();
}

std::string raggedRowText(std::size_t values, std::size_t expected) {
    constexpr std::string_view kWithoutProperty = "均不计最后的性质值";
    if (values < expected) {
        return "只有" + std::to_string(values) + "列（第一行有" + std::to_string(expected) + "列，" +
               std::string(kWithoutProperty) + "）";
    }
    if (values > expected) {
        return "有" + std::to_string(values) + "列，比第一行多" + std::to_string(values - expected) + "列（" +
               std::string(kWithoutProperty) + "）";
    }
    return {};
}

std::optional<std::string> firstRaggedRow(const DataSet& data) {
    // Counted as the extraction's message counts them, so both name the same figures.
    for (std::size_t i = 1; i < data.rows.size(); ++i) {
        if (!isRaggedRow(data.rows, i)) continue;
        const std::size_t values = data.rows[i].size();
        std::string text = sampleLineText(data, i) + raggedRowText(values, data.rows.front().size());
        // The row's numbers end where its property was taken: the next field is not one.
        if (values < data.rows.front().size()) text += "：第" + std::to_string(values + 2) + "列不是数字，或该行到此结束";
        return text;
    }
    return std::nullopt;
}

namespace {

std::string nonFiniteAt(const DataSet& data, std::size_t sample, std::size_t column, double value) {
    return sampleLineText(data, sample) + "第" + std::to_string(column + 1) + "列的值不是有限数（" + nonFiniteText(value) +
           "）";
}

}  // namespace

std::optional<std::string> firstNonFiniteValue(const DataSet& data) {
    for (std::size_t i = 0; i < data.rows.size(); ++i) {
        const auto& row = data.rows[i];
        for (std::size_t j = 0; j < row.size(); ++j) {
            if (!std::isfinite(row[j])) return nonFiniteAt(data, i, j, row[j]);
        }
        if (i < data.targets.size() && !std::isfinite(data.targets[i])) return nonFiniteAt(data, i, row.size(), data.targets[i]);
    }
    return std::nullopt;
}

std::optional<std::string> firstNonFiniteFitValue(const DataSet& data, const Matrix& fitRows,
                                                  const ColumnSelection& selection) {
    if (fitRows.empty()) return std::nullopt;
    // Blocks of rows are searched on every core; the first flaw of the first block that
    // has one is the first flaw of all.
    struct Flaw {
        std::size_t row;
        std::size_t column;  ///< fitRows' column; its length for the row's target
    };
    constexpr std::size_t kRowsPerTask = 4096;
    std::vector<std::optional<Flaw>> flaws((fitRows.size() + kRowsPerTask - 1) / kRowsPerTask);
    parallelFor(flaws.size(), fitRows.size() * fitRows.front().size(), [&](std::size_t task) {
        for (std::size_t i = task * kRowsPerTask; i < std::min(fitRows.size(), (task + 1) * kRowsPerTask); ++i) {
            const auto& row = fitRows[i];
            for (std::size_t j = 0; j < row.size(); ++j) {
                if (!std::isfinite(row[j])) {
                    flaws[task] = Flaw{i, j};
                    return;
                }
            }
            if (i < data.targets.size() && !std::isfinite(data.targets[i])) {
                flaws[task] = Flaw{i, row.size()};
                return;
            }
        }
    });
    const auto first = std::find_if(flaws.begin(), flaws.end(), [](const auto& flaw) { return flaw.has_value(); });
    if (first == flaws.end()) return std::nullopt;
    const Flaw flaw = **first;
    if (flaw.column == fitRows[flaw.row].size())
        return nonFiniteAt(data, flaw.row, data.rows[flaw.row].size(), data.targets[flaw.row]);
    const std::vector<std::size_t> fileColumns = selection.fittedColumns(data.rows.front().size());
    return nonFiniteAt(data, flaw.row, fileColumns[flaw.column], fitRows[flaw.row][flaw.column]);
}

}  // namespace matfit
