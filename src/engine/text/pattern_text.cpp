#include "engine/text/pattern_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace matfit {
namespace {

constexpr std::string_view kPlaceholders = "0#,.";

struct NumberPicture {
    std::string_view prefix;
    std::string_view suffix;
    int minIntegerDigits = 0;
    bool grouping = false;
    int minDecimals = 0;
    int maxDecimals = 0;
};

NumberPicture parsePicture(std::string_view pattern) {
    NumberPicture picture;
    const std::size_t begin = std::min(pattern.find_first_of(kPlaceholders), pattern.size());
    const std::size_t end = std::min(pattern.find_first_not_of(kPlaceholders, begin), pattern.size());
    picture.prefix = pattern.substr(0, begin);
    picture.suffix = pattern.substr(end);

    const std::string_view number = pattern.substr(begin, end - begin);
    const std::size_t point = std::min(number.find('.'), number.size());
    const std::string_view integer = number.substr(0, point);
    picture.grouping = integer.find(',') != std::string_view::npos;
    // Digits from the first '0' on are always shown.
    if (const std::size_t firstZero = integer.find('0'); firstZero != std::string_view::npos) {
        for (char c : integer.substr(firstZero)) picture.minIntegerDigits += c == '0' || c == '#';
    }
    if (point < number.size()) {
        const std::string_view decimals = number.substr(point + 1);
        int position = 0;
        for (char c : decimals) {
            if (c != '0' && c != '#') continue;
            ++position;
            picture.maxDecimals = position;
            if (c == '0') picture.minDecimals = position;
        }
    }
    return picture;
}

// The decimal digits of |value| rounded to 15 significant digits; `pointPos` is the
// number of digits before the decimal point (zero or negative for values below 0.1).
struct DecimalDigits {
    std::string digits;
    int pointPos = 0;
};

DecimalDigits toDecimalDigits(double magnitude) {
    char buffer[40];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific, 14);
    const std::string_view text(buffer, result.ptr);  // d.dddddddddddddde±XX
    const std::size_t e = text.find('e');
    DecimalDigits out;
    out.digits.push_back(text[0]);
    out.digits.append(text.substr(2, e - 2));
    int exponent = 0;
    const std::string_view expText = text.substr(e + 1);
    std::from_chars(expText.data() + (expText[0] == '+' ? 1 : 0), expText.data() + expText.size(), exponent);
    out.pointPos = exponent + 1;
    return out;
}

// Keeps `decimals` digits after the point, rounding half away from zero on the digits.
void roundToDecimals(DecimalDigits& d, int decimals) {
    const int cut = d.pointPos + decimals;
    if (cut >= static_cast<int>(d.digits.size())) return;
    if (cut < 0) {
        d.digits.clear();
        return;
    }
    const bool roundUp = d.digits[static_cast<std::size_t>(cut)] >= '5';
    d.digits.resize(static_cast<std::size_t>(cut));
    if (!roundUp) return;
    for (auto it = d.digits.rbegin(); it != d.digits.rend(); ++it) {
        if (*it != '9') {
            ++*it;
            return;
        }
        *it = '0';
    }
    d.digits.insert(d.digits.begin(), '1');
    ++d.pointPos;
}

std::string groupThousands(const std::string& integer, const std::string& separator) {
    std::string out;
    const std::size_t n = integer.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0) out += separator;
        out += integer[i];
    }
    return out;
}

}  // namespace

std::string formatPattern(double value, std::string_view pattern, const NumberSeparators& separators) {
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value < 0 ? "-INF" : "INF";

    const NumberPicture picture = parsePicture(pattern);
    DecimalDigits d = toDecimalDigits(std::fabs(value));
    roundToDecimals(d, picture.maxDecimals);

    std::string integer;
    std::string decimals;
    const int size = static_cast<int>(d.digits.size());
    for (int i = 0; i < std::max(d.pointPos, 0); ++i) integer += i < size ? d.digits[static_cast<std::size_t>(i)] : '0';
    for (int i = d.pointPos; i < d.pointPos + picture.maxDecimals; ++i) {
        decimals += i >= 0 && i < size ? d.digits[static_cast<std::size_t>(i)] : '0';
    }
    integer.erase(0, std::min(integer.find_first_not_of('0'), integer.size()));
    const bool isZero = integer.empty() && decimals.find_first_not_of('0') == std::string::npos;
    if (static_cast<int>(integer.size()) < picture.minIntegerDigits) {
        integer.insert(0, static_cast<std::size_t>(picture.minIntegerDigits) - integer.size(), '0');
    }
    while (static_cast<int>(decimals.size()) > picture.minDecimals && decimals.back() == '0') decimals.pop_back();

    std::string out;
    if (value < 0 && !isZero) out += '-';
    out += picture.prefix;
    out += picture.grouping ? groupThousands(integer, separators.thousands) : integer;
    if (!decimals.empty()) out += separators.decimalPoint + decimals;
    out += picture.suffix;
    return out;
}

}  // namespace matfit
