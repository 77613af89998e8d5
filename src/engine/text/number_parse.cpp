#include "engine/text/number_parse.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

#include "engine/platform/classic_strtod.h"

namespace matfit {

std::optional<LeadingNumber> parseLeadingNumber(std::string_view field) {
    if (auto number = parseShortDecimal(field)) return number;
    // Fast path: a plain decimal number starting right away ("12.5", "-3e2").
    // Hexadecimal prefixes are left to the full conversion, which reads them as hex.
    if (!field.empty()) {
        const char first = field.front();
        const bool plainStart = number_detail::isDigit(first) || first == '-' || first == '.';
        const bool hexPrefix = field.size() > 1 && field[0] == '0' && (field[1] == 'x' || field[1] == 'X');
        if (plainStart && !hexPrefix) {
            double value = 0.0;
            const auto result = std::from_chars(field.data(), field.data() + field.size(), value);
            if (result.ec == std::errc()) {
                const auto consumed = static_cast<std::size_t>(result.ptr - field.data());
                // "-0x1p3" would stop after "-0"; let the full conversion decide. A NaN
                // goes there too: from_chars drops the payload of "-nan(123)", strtod keeps it.
                const bool negativeHex = first == '-' && consumed < field.size() && field.size() > 2 &&
                                         field[1] == '0' && (field[2] == 'x' || field[2] == 'X');
                if (!negativeHex && !std::isnan(value)) return LeadingNumber{value, consumed};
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
