#pragma once
// Where a loaded data set departs from a clean table of finite numbers, said so that the
// user can find the place in the file: its 1-based line and column.
#include <cstddef>
#include <optional>
#include <string>

#include "engine/data/data_set.h"

namespace matfit {

/// Where sample `sample` (0-based) is in the file: "文件第L行"; data that did not come
/// from a file is counted by sample instead ("第N个样本").
std::string sampleLineText(const DataSet& data, std::size_t sample);

/// How a value that is not finite reads to the user: "nan", "inf" or "-inf".
std::string nonFiniteText(double value);

/// The first row of the loaded data whose count of numbers differs from the first
/// row's, e.g. "文件第7行只有3个数值（第一行有4个）：第4列不是数字，或该行到此结束".
std::optional<std::string> firstRaggedRow(const DataSet& data);

/// The first value that is NaN or infinite in the feature columns from `startCol` on
/// or in the property, e.g. "文件第5行第2列的值不是有限数（nan）". Rows are read in
/// file order, each from left to right. O(rows × columns).
std::optional<std::string> firstNonFiniteValue(const DataSet& data, std::size_t startCol);

}  // namespace matfit
