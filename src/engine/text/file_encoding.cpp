#include "engine/text/file_encoding.h"

#include <algorithm>

namespace matfit {

BomStripped stripUtf8Bom(std::string_view text) {
    if (!text.starts_with(kUtf8Bom)) return {text, false};
    return {text.substr(kUtf8Bom.size()), true};
}

bool isAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool isValidUtf8(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const auto continuation = [&](std::size_t i) { return i < text.size() && (byte(i) & 0xC0) == 0x80; };
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char lead = byte(i);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        // The ranges of the second byte follow RFC 3629: they rule out overlong forms,
        // surrogates (ED A0–BF) and code points above U+10FFFF.
        std::size_t length = 0;
        unsigned char lo = 0x80;
        unsigned char hi = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0) lo = 0xA0;
            if (lead == 0xED) hi = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0) lo = 0x90;
            if (lead == 0xF4) hi = 0x8F;
        } else {
            return false;
        }
        if (i + 1 >= text.size() || byte(i + 1) < lo || byte(i + 1) > hi) return false;
        for (std::size_t k = 2; k < length; ++k) {
            if (!continuation(i + k)) return false;
        }
        i += length;
    }
    return true;
}

FileEncoding encodingOf(std::string_view text, bool hadBom) {
    // In valid UTF-8 a byte from 0xE0 on leads a sequence of three or four bytes, which
    // every Chinese character takes. Two-byte sequences alone are also GBK text: pairs of
    // a lead 0xC2–0xDF and a trail 0x80–0xBF (色散 is C9 AB C9 A2).
    const bool longSequence =
        std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0xE0; });
    return (hadBom || longSequence) && isValidUtf8(text) ? FileEncoding::Utf8 : FileEncoding::Gbk;
}

std::string encodingText(FileEncoding encoding, bool hadBom) {
    if (encoding == FileEncoding::Gbk) return "GBK";
    return hadBom ? "UTF-8（带BOM）" : "UTF-8";
}

std::string utf8NoteLine() { return "注意：文件是UTF-8编码，已按UTF-8读入；导出的文件仍为GBK编码"; }

std::string unencodableNamesLine(const std::string& names) {
    return "注意：这些列名含有GBK编码无法表示的字符，显示和导出时以“?”代替：" + names;
}

}  // namespace matfit
