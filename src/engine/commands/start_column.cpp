#include "engine/commands/start_column.h"

#include <limits>

namespace matfit {
namespace {

int digitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool isX(char c) { return c == 'x' || c == 'X'; }

}  // namespace

std::optional<std::int32_t> parseStartColumn(std::string_view text) {
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n && text[i] == ' ') ++i;
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';

    int base = 10;
    if (i < n && (text[i] == '$' || isX(text[i]))) {
        base = 16;
        ++i;
    } else if (i + 1 < n && text[i] == '0' && isX(text[i + 1])) {
        base = 16;
        i += 2;
    }

    // Magnitude limit: 2^31 for a negative decimal, 2^31 - 1 for a positive one, the
    // full 32-bit pattern for hexadecimal.
    const std::uint64_t limit = base == 16 ? 0xFFFFFFFFull : (negative ? 0x80000000ull : 0x7FFFFFFFull);
    std::uint64_t magnitude = 0;
    const std::size_t firstDigit = i;
    for (; i < n; ++i) {
        const int digit = digitValue(text[i]);
        if (digit < 0 || digit >= base) return std::nullopt;
        magnitude = magnitude * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
        if (magnitude > limit) return std::nullopt;
    }
    if (i == firstDigit) return std::nullopt;

    const auto pattern = static_cast<std::uint32_t>(negative ? 0u - magnitude : magnitude);
    return static_cast<std::int32_t>(pattern);
}

std::int32_t zeroBasedColumn(std::int32_t oneBased) {
    return oneBased == std::numeric_limits<std::int32_t>::min() ? oneBased : oneBased - 1;
}

std::int64_t oneBasedColumn(std::int32_t zeroBased) {
    if (zeroBased == std::numeric_limits<std::int32_t>::min()) return zeroBased;
    return static_cast<std::int64_t>(zeroBased) + 1;
}

std::string startColumnRangeText(std::int64_t typed, std::size_t columns) {
    return "特征开始列是第" + std::to_string(typed) + "列，而可选的是第1~" + std::to_string(columns) + "列（数据共" +
           std::to_string(columns) + "个特征列，不含最后的性质列）";
}

}  // namespace matfit
