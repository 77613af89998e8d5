#pragma once
// Conversions between the data files' GBK text, the OS file-name encoding and UTF-8.
#include <string>
#include <string_view>

namespace matfit::cli {

/// GBK bytes from a data file as UTF-8; invalid bytes become U+FFFD.
std::string gbkToUtf8(std::string_view gbk);

/// A path in the OS file-name encoding as UTF-8, for showing it.
std::string pathToUtf8(const std::string& path);

/// UTF-8 text (a file-name suffix) in the OS file-name encoding.
std::string utf8ToPath(std::string_view utf8);

}  // namespace matfit::cli
