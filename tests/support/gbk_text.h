#pragma once
// GBK text through Qt's real codec, for writing data files as users' spreadsheets save
// them and for reading back what the programs wrote.
#include <QString>

#include <string>
#include <string_view>

namespace matfit::test {

/// GBK bytes of UTF-8 text.
std::string toGbk(std::string_view utf8);
inline std::string toGbk(const char* utf8) { return toGbk(std::string_view(utf8)); }
/// GBK bytes of window text.
std::string toGbk(const QString& text);
/// UTF-8 text of GBK bytes; invalid bytes become U+FFFD.
std::string fromGbk(std::string_view gbk);

}  // namespace matfit::test
