#pragma once
// Where a loaded data set departs from a clean table of finite numbers, said so that the
// user can find the place in the file: its 1-based line and column.
#include <cstddef>
#include <optional>
#include <string>

#include "engine/data/column_selection.h"
#include "engine/data/data_set.h"
#include "engine/data/sample_lines.h"

namespace matfit {

/// Where sample `sample` (0-based) is in the file: "文件第L行"; data that did not come
/// from a file is counted by sample instead ("第N个样本").
std::string sampleLineText(const SampleLines& lines, std::size_t sample);
inline std::string sampleLineText(const DataSet& data, std::size_t sample) { return sampleLineText(data.lines, sample); }

/// How a value that is not finite reads to the user: "nan", "inf" or "-inf".
std::string nonFiniteText(double value);

/// The first row of the loaded data whose count of values differs from the first row's,
/// counted as the extraction counts them (without the property), e.g. "文件第7行只有2列
/// （第一行有3列，均不计最后的性质值）：第4列不是数字，或该行到此结束".
std::optional<std::string> firstRaggedRow(const DataSet& data);

/// Whether sample `sample` has another count of values than the first sample: the
/// extraction refuses such a row. O(1).
bool isRaggedRow(const Matrix& rows, std::size_t sample);

/// How a row of `values` values reads beside a first row of `expected`, both without the
/// property: "只有2列（第一行有3列，均不计最后的性质值）" or "有4列，比第一行多1列（均不计最后的
/// 性质值）"; empty when they are equal.
std::string raggedRowText(std::size_t values, std::size_t expected);

/// The first value that is NaN or infinite in a feature column or in the property, e.g. "文件第5行第2列的值不是有限数（nan）". Rows are read in
/// file order, each from left to right. O(rows × columns).
std::optional<std::string> firstNonFiniteValue(const DataSet& data);

/// The first value that is NaN or infinite in the columns a fit takes or in the
/// property: `fitRows` are `selection`'s columns of `data`'s rows (all alike in length),
/// and the text names the file column. Rows in file order, each left to right, the
/// property last. O(rows × columns).
std::optional<std::string> firstNonFiniteFitValue(const DataSet& data, const Matrix& fitRows,
                                                  const ColumnSelection& selection);

}  // namespace matfit
