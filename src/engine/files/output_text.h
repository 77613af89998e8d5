#pragma once
// A file's whole text, collected and then written in one go, so that a failed write is
// one failure and never leaves half a file: what the exported files are made with. A
// text too long to hold whole is collected and written a part at a time, into the same
// one new file.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/files/file_replace.h"
#include "engine/text/number_text.h"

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
    /// The text collected so far.
    std::string_view text() const { return text_; }
    /// Room for `bytes` of text: taken on the calling thread, and in its heap.
    void reserve(std::size_t bytes) { text_.reserve(bytes); }

    /// Replaces the file at `path`; false, with one diagnostic line, when it cannot be
    /// opened or written. A failed write leaves a previous file of that name as it was.
    bool writeTo(const std::string& path) const;
    /// writeTo for a long text: after the text so far, `addNextPart` is called with the
    /// text emptied, to add the next part, until it returns false (its last part).
    bool writeTo(const std::string& path, const std::function<bool(OutputText&)>& addNextPart);

private:
    static bool reported(ReplaceResult result, const std::string& path);

    std::string text_;
};

/// `values[i]`, or 0 where the list is shorter: a file's column that has no value there.
template <class T>
T valueOrZero(const std::vector<T>& values, std::size_t i) {
    return i < values.size() ? values[i] : T{};
}

}  // namespace matfit
