/*
 * Applies a column selection in two matching forms: a list of the kept column indices, and a copy
 * of the rows holding just those columns. Both walk the columns upward with one cursor into the
 * exclusions, so for the same width they agree on order. takeColumns sits on top: it shares the
 * loaded matrix where it can and otherwise leaves copying and errors to extractColumns.
 */
#include "engine/data/column_selection.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace matfit {

std::vector<std::size_t> ColumnSelection::fittedColumns(std::size_t namedColumns) const {
    std::vector<std::size_t> columns;
    // The cursor only moves forward, so the exclusions must be ascending; entries below the start
    // column and repeats are stepped over. Start 1, exclusions {2, 3} and 5 named columns give 1,
    // 4.
    auto skip = excluded_columns.begin();
    for (std::size_t column = start_col < 0 ? 0 : static_cast<std::size_t>(start_col); column < namedColumns;
         ++column) {
        while (skip != excluded_columns.end() && *skip < static_cast<std::int64_t>(column)) ++skip;
        if (skip == excluded_columns.end() || *skip != static_cast<std::int64_t>(column)) columns.push_back(column);
    }
    return columns;
}

Matrix extractColumns(const Matrix& rows, const ColumnSelection& selection) {
    if (rows.empty()) throw std::invalid_argument("原始数据向量X_data为空，无法提取列");
    const std::int32_t startCol = selection.start_col;
    const std::vector<std::int32_t>& excluded = selection.excluded_columns;
    const auto columns = static_cast<std::int64_t>(rows.front().size());
    if (startCol < 0) throw std::invalid_argument("起始列索引不能为负数（当前指定: " + std::to_string(startCol) + "）");
    if (startCol >= columns) {
        throw std::invalid_argument("起始列索引越界（原始数据共" + std::to_string(columns) + "列，索引范围0~" +
                                    std::to_string(columns - 1) + "，指定: " + std::to_string(startCol) + "）");
    }
    Matrix out(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto& row = rows[i];
        if (static_cast<std::int64_t>(row.size()) != columns) {
            throw std::runtime_error("原始数据行数列数不一致（第一行有" + std::to_string(columns) + "列，当前行有" +
                                     std::to_string(row.size()) + "列）");
        }
        if (excluded.empty()) {
            out[i].assign(row.begin() + startCol, row.end());
            continue;
        }
        out[i].reserve(static_cast<std::size_t>(columns - startCol));
        auto skip = excluded.begin();
        for (std::int64_t column = startCol; column < columns; ++column) {
            while (skip != excluded.end() && *skip < column) ++skip;
            if (skip == excluded.end() || *skip != column) out[i].push_back(row[static_cast<std::size_t>(column)]);
        }
    }
    return out;
}

std::shared_ptr<const Matrix> takeColumns(const std::shared_ptr<const DataSet>& data, const ColumnSelection& columns) {
    static const Matrix kNoRows;
    const Matrix& rows = data ? data->rows : kNoRows;
    const auto likeTheFirst = [&](const std::vector<double>& row) { return row.size() == rows.front().size(); };
    // Empty or uneven rows fall through to extractColumns, which throws for them. The emptiness
    // tests come first because likeTheFirst reads rows.front(). The pointer returned here shares
    // ownership of the whole data set, keeping it alive without copying a row.
    if (columns.takesEveryColumn() && !rows.empty() && !rows.front().empty() &&
        std::all_of(rows.begin(), rows.end(), likeTheFirst))
        return std::shared_ptr<const Matrix>(data, &data->rows);
    return std::make_shared<const Matrix>(extractColumns(rows, columns));
}

}  // namespace matfit
