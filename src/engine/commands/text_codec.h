#pragma once
// Text conversions the commands need but the engine does not do itself: the front end
// supplies them (Qt's codecs in the window and in matfit-cli; identity in tests).
#include <functional>
#include <string>
#include <string_view>

#include "engine/text/file_encoding.h"

namespace matfit {

struct TextCodec {
    /// GBK bytes from a data file (a column name) as UTF-8. Empty: bytes unchanged.
    std::function<std::string(std::string_view gbk)> fileTextToUtf8;
    /// A path in the operating system's file-name encoding as UTF-8. Empty: unchanged.
    std::function<std::string(std::string_view path)> pathToUtf8;
    /// UTF-8 text (a file-name suffix) in the file-name encoding. Empty: unchanged.
    std::function<std::string(std::string_view utf8)> utf8ToPath;
    /// UTF-8 text from a file saved as UTF-8 (a column name, a text cell) as the GBK bytes
    /// the engine keeps. Empty: bytes unchanged.
    Utf8ToGbk utf8ToFileText;

    std::string fileText(std::string_view gbk) const { return fileTextToUtf8 ? fileTextToUtf8(gbk) : std::string(gbk); }
    GbkText fileBytes(std::string_view utf8) const {
        return utf8ToFileText ? utf8ToFileText(utf8) : GbkText{std::string(utf8), true};
    }
    std::string shownPath(std::string_view path) const { return pathToUtf8 ? pathToUtf8(path) : std::string(path); }
    std::string nativePath(std::string_view utf8) const { return utf8ToPath ? utf8ToPath(utf8) : std::string(utf8); }
};

}  // namespace matfit
