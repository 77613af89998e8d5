#include "engine/number_parse.h"

#include <charconv>
#include <cstdint>
#include <string>

#include "engine/platform/classic_strtod.h"

namespace matfit {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

/// Exact powers of ten: every one up to 1e22 is a double without rounding.
constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

/// "[-]digits[.digits]" with at most 15 significant digits, the common form of data
/// values. Then the digits form an integer below 2^53 and dividing it by an exact
/// power of ten rounds once, exactly as a full conversion would. Empty for anything
/// else (exponents, hexadecimal, long mantissas), which takes the general path.
std::optional<LeadingNumber> parseShortDecimal(std::string_view field) {
    std::size_t pos = 0;
    const bool negative = !field.empty() && field[0] == '-';
    if (negative) ++pos;
    std::uint64_t mantissa = 0;
    int digits = 0;
    int decimals = 0;
    const std::size_t integerStart = pos;
    while (pos < field.size() && isDigit(field[pos])) {
        mantissa = mantissa * 10 + static_cast<unsigned>(field[pos] - '0');
        digits += (mantissa != 0);
        ++pos;
    }
    const std::size_t integerDigits = pos - integerStart;
    std::size_t fractionDigits = 0;
    if (pos < field.size() && field[pos] == '.') {
        ++pos;
        while (pos < field.size() && isDigit(field[pos])) {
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
    double value = static_cast<double>(mantissa) / kExactPowersOfTen[decimals];
    return LeadingNumber{negative ? -value : value, pos};
}

}  // namespace

std::optional<LeadingNumber> parseLeadingNumber(std::string_view field) {
    if (auto number = parseShortDecimal(field)) return number;
    // Fast path: a plain decimal number starting right away ("12.5", "-3e2").
    // Hexadecimal prefixes are left to the full conversion, which reads them as hex.
    if (!field.empty()) {
        const char first = field.front();
        const bool plainStart = isDigit(first) || first == '-' || first == '.';
        const bool hexPrefix = field.size() > 1 && field[0] == '0' && (field[1] == 'x' || field[1] == 'X');
        if (plainStart && !hexPrefix) {
            double value = 0.0;
            const auto result = std::from_chars(field.data(), field.data() + field.size(), value);
            if (result.ec == std::errc()) {
                const auto consumed = static_cast<std::size_t>(result.ptr - field.data());
                // "-0x1p3" would stop after "-0"; let the full conversion decide.
                const bool negativeHex = first == '-' && consumed < field.size() && field.size() > 2 &&
                                         field[1] == '0' && (field[2] == 'x' || field[2] == 'X');
                if (!negativeHex) return LeadingNumber{value, consumed};
            }
        }
    }
    // Full conversion: leading white space, '+', hexadecimal, inf/nan and out-of-range
    // values exactly as the C library reads them in the classic locale. The field is
    // copied so the conversion cannot read past its end.
    const std::string copy(field);
    char* end = nullptr;
    const double value = classicStrtod(copy.c_str(), &end);
    if (end == copy.c_str()) return std::nullopt;
    return LeadingNumber{value, static_cast<std::size_t>(end - copy.c_str())};
}

}  // namespace matfit
