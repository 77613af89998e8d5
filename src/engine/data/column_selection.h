#pragma once
// Which file columns a fit takes: every column from the start column on, less the ones
// the user left out.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/data/data_set.h"
#include "engine/numerics/matrix.h"

namespace matfit {

struct ColumnSelection {
    std::int32_t start_col = 0;  ///< 0-based first feature column
    /// 0-based file columns from start_col on that the fit leaves out, ascending.
    std::vector<std::int32_t> excluded_columns;

    /// The 0-based file columns of the fitted features, in coefficient order: the
    /// `namedColumns` columns the header names from start_col on, less excluded_columns.
    std::vector<std::size_t> fittedColumns(std::size_t namedColumns) const;
    /// Takes every column: the rows as they were loaded.
    bool takesEveryColumn() const { return start_col == 0 && excluded_columns.empty(); }

    bool operator==(const ColumnSelection&) const = default;
};

/// `rows`' columns from `columns.start_col` on, less `columns.excluded_columns`. Throws
/// std::invalid_argument (no rows, negative or too large start column) or
/// std::runtime_error (rows of unequal length) with a Chinese message.
Matrix extractColumns(const Matrix& rows, const ColumnSelection& columns);

/// The rows of `columns` of the loaded `data`: the loaded rows themselves when the
/// selection takes every column of rows that are all alike, else extractColumns' copy
/// (throwing as it does). `data` may be null: no rows.
std::shared_ptr<const Matrix> takeColumns(const std::shared_ptr<const DataSet>& data, const ColumnSelection& columns);

}  // namespace matfit
