#include "engine/text/float_text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace matfit {
namespace {

constexpr int kMaxPrecision = 17;
constexpr int kMaxFixedDigits = 18;
// Smallest decimal exponent the general format still writes in fixed notation (0.00001).
constexpr int kSmallestFixedExponent = -5;

/// |value| rounded to a number of significant digits: digits d1 d2 … without trailing
/// zeros, and the exponent e of d1.d2… × 10^e.
struct RoundedDecimal {
    std::string digits;
    int exponent = 0;
};

RoundedDecimal roundToSignificant(double magnitude, int precision) {
    std::array<char, 64> buffer{};
    const auto end =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude, std::chars_format::scientific,
                      precision - 1)
            .ptr;
    // The text is "d.ddde+XX" or "de-XX".
    const std::string_view text(buffer.data(), static_cast<std::size_t>(end - buffer.data()));
    const std::size_t e = text.find('e');
    RoundedDecimal result;
    for (char c : text.substr(0, e)) {
        if (c != '.') result.digits += c;
    }
    while (result.digits.size() > 1 && result.digits.back() == '0') result.digits.pop_back();
    std::string_view exponent = text.substr(e + 1);
    const bool negativeExponent = exponent.front() == '-';
    exponent.remove_prefix(1);
    std::from_chars(exponent.data(), exponent.data() + exponent.size(), result.exponent);
    if (negativeExponent) result.exponent = -result.exponent;
    return result;
}

std::string nonFiniteText(double value) {
    if (std::isnan(value)) return "NAN";
    return value < 0 ? "-INF" : "INF";
}

std::string scientificText(const RoundedDecimal& d, std::string_view separator) {
    std::string text(1, d.digits.front());
    if (d.digits.size() > 1) {
        text += separator;
        text.append(d.digits, 1);
    }
    text += 'E';
    if (d.exponent < 0) text += '-';
    text += std::to_string(std::abs(d.exponent));
    return text;
}

std::string plainText(const RoundedDecimal& d, std::string_view separator) {
    if (d.exponent < 0) {
        std::string text = "0";
        text += separator;
        text.append(static_cast<std::size_t>(-d.exponent - 1), '0');
        return text + d.digits;
    }
    const auto integerDigits = static_cast<std::size_t>(d.exponent) + 1;
    std::string text = d.digits.substr(0, integerDigits);
    text.append(integerDigits - text.size(), '0');
    if (d.digits.size() > integerDigits) {
        text += separator;
        text.append(d.digits, integerDigits);
    }
    return text;
}

}  // namespace

std::string floatToStrGeneral(double value, int precision, std::string_view decimalSeparator) {
    if (!std::isfinite(value)) return nonFiniteText(value);
    if (value == 0.0) return "0";
    precision = std::clamp(precision, 1, kMaxPrecision);
    const RoundedDecimal d = roundToSignificant(std::fabs(value), precision);
    const bool scientific = d.exponent + 1 > precision || d.exponent < kSmallestFixedExponent;
    const std::string sign = value < 0 ? "-" : "";
    return sign + (scientific ? scientificText(d, decimalSeparator) : plainText(d, decimalSeparator));
}

std::string floatToStr(double value, std::string_view decimalSeparator) {
    return floatToStrGeneral(value, 15, decimalSeparator);
}

std::string floatToStrFixed(double value, int precision, int digits, std::string_view decimalSeparator) {
    precision = std::clamp(precision, 1, kMaxPrecision);
    digits = std::clamp(digits, 0, kMaxFixedDigits);
    if (!std::isfinite(value)) return nonFiniteText(value);
    const double magnitude = std::fabs(value);
    // The exponent after rounding to `precision` digits decides, so 9999999999.6 at
    // precision 10 counts as an eleven-digit number.
    const int exponent = magnitude == 0.0 ? 0 : roundToSignificant(magnitude, precision).exponent;
    if (exponent + 1 > precision) return floatToStrGeneral(value, precision, decimalSeparator);

    // Rounding once at the tighter of the two limits keeps at most `precision` significant digits.
    const int decimals = std::min(digits, precision - exponent - 1);
    std::array<char, 64> buffer{};
    const auto end =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude, std::chars_format::fixed, decimals).ptr;
    std::string text(buffer.data(), end);
    if (const std::size_t point = text.find('.'); point != std::string::npos) {
        text.replace(point, 1, decimalSeparator);
    } else if (digits > 0) {
        text += decimalSeparator;
    }
    text.append(static_cast<std::size_t>(digits - decimals), '0');
    return value < 0 ? "-" + text : text;
}

}  // namespace matfit
