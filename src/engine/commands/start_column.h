#pragma once
// The start column as the user types it (特征开始列, matfit-cli --start-col): leading
// blanks, an optional sign, then decimal digits or a hexadecimal number introduced by
// '$', "0x" or 'x'; nothing may follow. One reading for both front ends.
#include <cstddef>
#include <cstdint>
#include <string>
#include <optional>
#include <string_view>

namespace matfit {

/// The column a text that holds no integer stands for in the window: the first.
inline constexpr std::int32_t kDefaultStartColumn = 1;

/// The 32-bit integer `text` (UTF-8) holds; empty when it holds none. Decimal values
/// outside the 32-bit range are not integers; hexadecimal ones up to FFFFFFFF are taken
/// as their 32-bit pattern ("$FFFFFFFF" is -1).
std::optional<std::int32_t> parseStartColumn(std::string_view text);

/// The 0-based column for a 1-based one; the 32-bit minimum stays as it is rather than
/// overflowing, and is refused as negative like every other value below 1.
std::int32_t zeroBasedColumn(std::int32_t oneBased);

/// The 1-based column that gave 0-based `zeroBased`: the inverse of zeroBasedColumn.
std::int64_t oneBasedColumn(std::int32_t zeroBased);

/// The line under the extraction's message for a start column outside the loaded
/// ones, in the user's 1-based terms: the column typed and those there are, e.g.
/// "特征开始列是第13列，而可选的是第1~12列（数据共12个特征列，不含最后的性质列）".
std::string startColumnRangeText(std::int64_t typed, std::size_t columns);

}  // namespace matfit
