#pragma once
// Number text of the grid and the legacy result lines: general and fixed floating-point
// formats with the user's decimal separator. The separator is passed in (UTF-8, usually
// "." or ","); front ends read it from the locale. Nothing here depends on the process
// locale.
#include <string>
#include <string_view>

namespace matfit {

/// General format: rounded to `precision` significant digits (clamped to 1 … 17); fixed
/// notation when the rounded value has at most `precision` digits before the point and
/// |value| >= 0.00001 (or is 0), otherwise scientific ("1.5E-7", "1E20", "-2.5E-10");
/// trailing zeros and a trailing separator removed. NaN and infinities give "NAN",
/// "INF", "-INF".
std::string floatToStrGeneral(double value, int precision, std::string_view decimalSeparator);

/// How many significant digits figures get where six decimals would hide them (an MSE
/// of 1.234e-6 as 0.000001, a λ of 1e-9 as 0.000000): the model page, its copied table,
/// a point's own values and the λ of the notes. Six, as C's %g: enough to tell the
/// figures apart and keep the table narrow.
inline constexpr int kSignificantDigits = 6;

/// General format with 15 significant digits.
std::string floatToStr(double value, std::string_view decimalSeparator);

/// Fixed format: rounded to at most `precision` significant digits and at most `digits`
/// decimals (clamped to 0 … 18), then written with exactly `digits` decimals, at least one
/// digit before the separator and a minus sign for negative values. A value with more
/// than `precision` digits before the point, NaN and infinities take the general format
/// with `precision` digits instead.
std::string floatToStrFixed(double value, int precision, int digits, std::string_view decimalSeparator);

}  // namespace matfit
