#pragma once
// Reading a number at the start of a CSV field the way the C library's strtod reads it
// in the classic locale, with a fast path for plain decimal numbers.
#include <cstdint>
#include <optional>
#include <string_view>

namespace matfit {

struct LeadingNumber {
    double value = 0.0;
    std::size_t length = 0;  ///< characters consumed from the start of the field
};

namespace number_detail {

inline bool isDigit(char c) { return c >= '0' && c <= '9'; }

/// Exact powers of ten: every one up to 1e22 is a double without rounding.
inline constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                               1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

}  // namespace number_detail

/// "[-]digits[.digits]" with at most 15 significant digits, the common form of data
/// values. Then the digits form an integer below 2^53 and dividing it by an exact
/// power of ten rounds once, exactly as a full conversion would. Empty for anything
/// else (exponents, hexadecimal, long mantissas), which takes the general path.
inline std::optional<LeadingNumber> parseShortDecimal(std::string_view field) {
    std::size_t pos = 0;
    const bool negative = !field.empty() && field[0] == '-';
    if (negative) ++pos;
    std::uint64_t mantissa = 0;
    int digits = 0;
    int decimals = 0;
    const std::size_t integerStart = pos;
    while (pos < field.size() && number_detail::isDigit(field[pos])) {
        mantissa = mantissa * 10 + static_cast<unsigned>(field[pos] - '0');
        digits += (mantissa != 0);
        ++pos;
    }
    const std::size_t integerDigits = pos - integerStart;
    std::size_t fractionDigits = 0;
    if (pos < field.size() && field[pos] == '.') {
        ++pos;
        while (pos < field.size() && number_detail::isDigit(field[pos])) {
            mantissa = mantissa * 10 + static_cast<unsigned>(field[pos] - '0');
            digits += (mantissa != 0);
            ++decimals;
            ++fractionDigits;
            ++pos;
        }
    }
    if (integerDigits + fractionDigits == 0 || digits > 15 || decimals > 22) return std::nullopt;
    if (pos < field.size()) {
        const char next = field[pos];
        // An exponent or a hexadecimal number continues the number: not ours to read.
        if (next == 'e' || next == 'E' || ((next == 'x' || next == 'X') && integerDigits == 1 && fractionDigits == 0 &&
                                           field[pos - 1] == '0' && pos == integerStart + 1)) {
            return std::nullopt;
        }
    }
    double value = static_cast<double>(mantissa) / number_detail::kExactPowersOfTen[decimals];
    return LeadingNumber{negative ? -value : value, pos};
}

/// Leading white space, optional sign, decimal or hexadecimal number, inf or nan;
/// trailing characters are ignored. Empty when the field does not begin with a number.
/// Out-of-range values are taken as strtod returns them (±HUGE_VAL, or the underflowed value).
std::optional<LeadingNumber> parseLeadingNumber(std::string_view field);

}  // namespace matfit
