#pragma once
// Line ends of the files the engine reads: a line ends at LF, and a CR before the LF
// belongs to the line end.
#include <string_view>

namespace matfit {

/// Takes the first line off `text` and returns it without its line end; the last line
/// of a text may have none.
inline std::string_view takeLine(std::string_view& text) {
    const std::size_t lf = text.find('\n');
    std::string_view line = text.substr(0, lf);
    if (lf == std::string_view::npos) {
        text = {};
        return line;
    }
    text.remove_prefix(lf + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
}

}  // namespace matfit
