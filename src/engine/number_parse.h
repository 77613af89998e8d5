#pragma once
// Reading a number at the start of a CSV field the way the C library's strtod reads it
// in the classic locale, with a fast path for plain decimal numbers.
#include <optional>
#include <string_view>

namespace matfit {

struct LeadingNumber {
    double value = 0.0;
    std::size_t length = 0;  ///< characters consumed from the start of the field
};

/// Leading white space, optional sign, decimal or hexadecimal number, inf or nan;
/// trailing characters are ignored. Empty when the field does not begin with a number.
/// Out-of-range values are taken as strtod returns them (±HUGE_VAL, or the underflowed value).
std::optional<LeadingNumber> parseLeadingNumber(std::string_view field);

}  // namespace matfit
