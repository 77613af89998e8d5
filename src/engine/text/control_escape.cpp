#include "engine/text/control_escape.h"

namespace matfit {

std::string escapeControls(std::string_view text, ControlEscape style) {
    constexpr char kHex[] = "0123456789abcdef";
    std::string result;
    result.reserve(text.size());
    const auto escape = [&](unsigned code, bool c1) {
        result += style == ControlEscape::Json || c1 ? "\\u00" : "\\x";
        result += kHex[code >> 4];
        result += kHex[code & 0xF];
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        const bool kept = byte == '\t' || (byte == '\n' && style == ControlEscape::Json);
        if ((byte < 0x20 && !kept) || byte == 0x7F) {
            escape(byte, false);
        } else if (byte == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
            escape(static_cast<unsigned char>(text[++i]), true);  // U+0080–U+009F in UTF-8
        } else {
            result += text[i];
        }
    }
    return result;
}

}  // namespace matfit
