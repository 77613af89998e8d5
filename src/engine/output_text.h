#pragma once
// A file's whole text, collected and then written in one go, so that a failed write is
// one failure and never leaves half a file: what the exported files are made with.
#include <string>
#include <string_view>

#include "engine/number_text.h"

namespace matfit {

class OutputText {
public:
    OutputText& operator<<(std::string_view text) {
        text_ += text;
        return *this;
    }
    OutputText& fixed(double value, int decimals) { return *this << formatFixed(value, decimals); }
    /// CR LF: the exported CSV files open as they are in a Chinese Windows spreadsheet.
    OutputText& endLine() { return *this << "\r\n"; }

    /// Replaces the file at `path`; false, with one diagnostic line, when it cannot be
    /// opened or written. A failed write leaves a previous file of that name as it was.
    bool writeTo(const std::string& path) const;

private:
    std::string text_;
};

}  // namespace matfit
