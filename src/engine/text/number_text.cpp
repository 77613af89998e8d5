#include "engine/text/number_text.h"

#include <charconv>
#include <cmath>

namespace matfit {

std::string formatFixed(double value, int decimals) {
    // Enough for the 309 integer digits of DBL_MAX plus sign, point and the decimals.
    char buffer[400];
    if (decimals < 0) decimals = 0;
    if (decimals > 60) decimals = 60;
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    return std::string(buffer, result.ptr);
}

}  // namespace matfit
