// Fuzzes number reading and every number text: the bytes are read as a field by the
// data reader's number parser and also taken as a raw double, then formatted in each
// format with both decimal separators.
#include <cstdint>
#include <cstring>
#include <string_view>

#include "engine/float_text.h"
#include "engine/number_parse.h"
#include "engine/number_text.h"
#include "engine/pattern_text.h"

namespace {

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
    if (const auto number = matfit::parseLeadingNumber(field)) formatAll(number->value, precision, digits);
    if (size >= sizeof(double)) {
        double raw;
        std::memcpy(&raw, data, sizeof raw);
        formatAll(raw, precision, digits);
    }
    return 0;
}
