// Fuzzes number reading and every number text: the bytes are read as a field by the
// data reader's number parser and also taken as a raw double, then formatted in each
// format with both decimal separators. The parser's fast paths must read exactly what
// the classic-locale strtod reads from the same field (same double, same length);
// any difference aborts with the field printed.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "engine/text/float_text.h"
#include "engine/text/number_parse.h"
#include "engine/text/number_text.h"
#include "engine/text/pattern_text.h"
#include "engine/platform/classic_strtod.h"

namespace {

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

[[noreturn]] void reportMismatch(const char* path, std::string_view field, const matfit::LeadingNumber& got,
                                 double expected, std::size_t expectedLength) {
    std::fprintf(stderr, "%s differs from strtod for the field \"", path);
    for (unsigned char c : field) {
        if (c >= 0x20 && c < 0x7f && c != '\\' && c != '"') std::fputc(c, stderr);
        else std::fprintf(stderr, "\\x%02x", c);
    }
    std::fprintf(stderr, "\": read %a (%.17g) from %zu characters, strtod %a (%.17g) from %zu\n", got.value,
                 got.value, got.length, expected, expected, expectedLength);
    std::abort();
}

/// What strtod reads in the classic locale from the start of the field; a field with
/// a NUL byte ends there for strtod, as for the parser, which stops at any non-digit.
void checkAgainstStrtod(std::string_view field) {
    const std::string text(field);
    char* end = nullptr;
    const double expected = matfit::classicStrtod(text.c_str(), &end);
    const auto expectedLength = static_cast<std::size_t>(end - text.c_str());
    const auto check = [&](const char* path, const std::optional<matfit::LeadingNumber>& got, bool mayDecline) {
        if (!got) {
            if (!mayDecline && expectedLength != 0) reportMismatch(path, field, {}, expected, expectedLength);
            return;
        }
        if (got->length != expectedLength || !sameBits(got->value, expected)) {
            reportMismatch(path, field, *got, expected, expectedLength);
        }
    };
    // The short-decimal reader may leave any field to the general path; what it does
    // read must be right. The general entry point must read every number.
    check("short decimal path", matfit::parseShortDecimal(field), true);
    check("parseLeadingNumber", matfit::parseLeadingNumber(field), false);
}

void formatAll(double value, int precision, int digits) {
    using namespace matfit;
    for (std::string_view separator : {".", ","}) {
        floatToStr(value, separator);
        floatToStrGeneral(value, precision, separator);
        floatToStrFixed(value, precision, digits, separator);
    }
    formatFixed(value, digits);
    formatPattern(value, "#,##0.###", NumberSeparators{});
    formatPattern(value, "0.00", NumberSeparators{",", "."});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view field(reinterpret_cast<const char*>(data), size);
    const int precision = size > 0 ? data[0] % 20 : 15;
    const int digits = size > 1 ? data[1] % 20 : 6;
    checkAgainstStrtod(field);
    if (const auto number = matfit::parseLeadingNumber(field)) formatAll(number->value, precision, digits);
    if (size >= sizeof(double)) {
        double raw;
        std::memcpy(&raw, data, sizeof raw);
        formatAll(raw, precision, digits);
    }
    return 0;
}
