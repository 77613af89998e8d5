#pragma once
// Line ends of the files the engine reads: a line ends at LF, and a CR before the LF
// belongs to the line end.
#include <string_view>

namespace matfit {

/// `text` without the spaces and tabs around it, as names and cells are compared.
inline std::string_view trimSpacesAndTabs(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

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
