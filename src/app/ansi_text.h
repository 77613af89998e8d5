#pragma once
// Narrow text of data files and model names is in the system ANSI code page, GBK for
// this tool; the window shows it as UTF-16.
#include <QString>

#include <string_view>

namespace matfit {

/// Window text for GBK bytes; invalid bytes become U+FFFD.
QString fromAnsi(std::string_view bytes);

}  // namespace matfit
