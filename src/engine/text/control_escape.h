#pragma once
// Text from data files and paths on its way to a terminal: a control character in a
// column name or a file name would be obeyed there (a new window title, a cleared
// screen, a line overwritten), so it is written as an escape instead.
#include <string>
#include <string_view>

namespace matfit {

enum class ControlEscape {
    /// One line of text: every control character but tab as \xNN (C0 and DEL) or
    /// \u00NN (C1), line breaks included.
    Line,
    /// JSON text: its line breaks kept, any other control character as \u00NN, which
    /// is what it means inside a JSON string (the only place one can be).
    Json,
};

/// `text` (UTF-8) with the C0 controls, DEL and the C1 controls (U+0080–U+009F)
/// escaped as `style` says; every other byte, valid UTF-8 or not, unchanged.
std::string escapeControls(std::string_view text, ControlEscape style);

}  // namespace matfit
