/*
 * Reads a text field in one left-to-right pass: blanks, sign, base prefix, then digits gathered in
 * a 64-bit magnitude that is range-checked before it becomes an int.
 */
#include "app/int_text.h"

#include <cstdint>

namespace matfit {
namespace {

int digitValue(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') return u - u'0';
    if (u >= u'a' && u <= u'f') return u - u'a' + 10;
    if (u >= u'A' && u <= u'F') return u - u'A' + 10;
    return -1;
}

}  // namespace

int strToIntDef(const QString& text, int fallback) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text[i] == QLatin1Char(' ')) ++i;
    bool negative = false;
    if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) negative = text[i++] == QLatin1Char('-');

    int base = 10;
    const auto isX = [](QChar c) { return c == QLatin1Char('x') || c == QLatin1Char('X'); };
    if (i < n && (text[i] == QLatin1Char('$') || isX(text[i]))) {
        base = 16;
        ++i;
    } else if (i + 1 < n && text[i] == QLatin1Char('0') && isX(text[i + 1])) {
        base = 16;
        i += 2;
    }

    // Magnitude limit: 2^31 for a negative decimal, 2^31 - 1 for a positive one,
    // the full 32-bit pattern for hexadecimal.
    const std::uint64_t limit = base == 16 ? 0xFFFFFFFFull : (negative ? 0x80000000ull : 0x7FFFFFFFull);
    std::uint64_t magnitude = 0;
    const qsizetype firstDigit = i;
    for (; i < n; ++i) {
        const int digit = digitValue(text[i]);
        // digitValue knows hex letters in either base, so the base check is what turns "1a" away;
        // a trailing blank, as in "12 ", fails on -1.
        if (digit < 0 || digit >= base) return fallback;
        magnitude = magnitude * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
        // Testing after each digit keeps the magnitude within 32 bits before the next
        // multiplication, so even very long input cannot wrap it.
        if (magnitude > limit) return fallback;
    }
    // Reached without a digit by "", "-" or "0x".
    if (i == firstDigit) return fallback;

    // Negation wraps modulo 2^32: "-5" becomes 0xFFFFFFFB, read back as -5.
    const auto pattern = static_cast<std::uint32_t>(negative ? 0u - magnitude : magnitude);
    return static_cast<std::int32_t>(pattern);
}

}  // namespace matfit
