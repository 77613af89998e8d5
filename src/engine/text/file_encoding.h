#pragma once
// Which encoding the text of a data or recipe file is in. The engine keeps names as GBK
// bytes (the system ANSI code page of this tool); a file saved as UTF-8 (what most
// editors write, Excel's "CSV UTF-8" with a byte-order mark first) has its text
// converted to GBK by the front end. Told from the bytes alone: text after a byte-order
// mark, or text that holds a sequence of three or four bytes (every Chinese character
// in UTF-8), is UTF-8 when it is valid UTF-8; anything else is GBK. Without the mark,
// UTF-8 text whose only non-ASCII characters are of two bytes (°, ³, Greek letters)
// reads as GBK, because GBK names look just like it (色散 is C9 AB C9 A2, "ɫɢ" in
// UTF-8). GBK text is rarely valid UTF-8 with a longer sequence: a lead byte 0xE0–0xEF
// would have to be followed by two bytes 0x80–0xBF, and the whole line would have to
// pass.
#include <functional>
#include <string>
#include <string_view>

namespace matfit {

enum class FileEncoding { Gbk, Utf8 };

/// The UTF-8 byte-order mark, which a file may start with.
inline constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

/// `text` without a leading byte-order mark, and whether it had one.
struct BomStripped {
    std::string_view text;
    bool hadBom = false;
};
BomStripped stripUtf8Bom(std::string_view text);

/// Whether every byte of `text` is below 0x80: the same text in GBK and in UTF-8.
bool isAscii(std::string_view text);

/// Whether `text` is valid UTF-8: no stray or missing continuation bytes, overlong
/// forms, surrogates or code points beyond U+10FFFF. ASCII is. O(length).
bool isValidUtf8(std::string_view text);

/// The encoding of a file's text after its byte-order mark, if any (`hadBom`), by the
/// rule above. O(length).
FileEncoding encodingOf(std::string_view text, bool hadBom);

/// Text converted into GBK: its bytes, and whether every character had a GBK form (those
/// without one are "?").
struct GbkText {
    std::string bytes;
    bool complete = true;
};

/// Converts UTF-8 text from a file into GBK; supplied by the front end.
using Utf8ToGbk = std::function<GbkText(std::string_view utf8)>;

/// How a load names the encoding in its diagnostics: "GBK", "UTF-8" or "UTF-8（带BOM）".
std::string encodingText(FileEncoding encoding, bool hadBom);

/// The log line after a load or a prediction read from a UTF-8 file.
std::string utf8NoteLine();

/// The log line naming the (UTF-8) names that GBK cannot hold, joined by "、".
std::string unencodableNamesLine(const std::string& names);

}  // namespace matfit
