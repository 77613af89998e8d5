#pragma once
// Number text by a picture pattern such as "#,##0.###" (chart axes, marks, cursor
// read-out) or "(0.00" (residual bin labels). Separators are passed in (UTF-8); front
// ends read them from the user's locale.
#include <string>
#include <string_view>

namespace matfit {

struct NumberSeparators {
    std::string decimalPoint = ".";
    std::string thousands = ",";
};

/// Axis labels, point marks and the cursor read-out: grouping, up to three decimals.
inline constexpr std::string_view kChartNumberPattern = "#,##0.###";
/// Residual bin bounds: at least one integer digit, exactly two decimals, no grouping.
inline constexpr std::string_view kBinBoundPattern = "0.00";

/// Formats `value` by `pattern` = literal prefix, number part, literal suffix. The number
/// part is the first run of the placeholder characters "0#,." and holds:
/// - integer placeholders: each '0' is a digit always shown, '#' an optional one; a ','
///   among them groups the integer digits by three with `thousands`;
/// - optionally '.' then decimal placeholders: '0' always shown, '#' shown when not zero.
/// Without decimal placeholders the separator is never written. The value is first taken
/// to 15 significant digits, then rounded half away from zero to the shown decimals; a
/// result that reads as zero carries no minus sign, otherwise '-' leads the whole text.
/// Every character outside the number part is copied as it is. NaN and infinities give
/// "NAN", "INF", "-INF" without prefix or suffix.
/// Examples: ("#,##0.###", 1234.5678) → "1,234.568"; ("#,##0.###", 0.5) → "0.5";
/// ("(0.00", 0) → "(0.00"; ("0.00]", 2.5) → "2.50]".
std::string formatPattern(double value, std::string_view pattern, const NumberSeparators& separators);

}  // namespace matfit
