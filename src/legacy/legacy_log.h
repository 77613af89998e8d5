#pragma once
// What the legacy tools need from the window: the user's log, the user's decimal
// separator, the display form of names read from a recipe file, and a chance to repaint.
// Every member may be left empty; the tools then skip that service.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace matfit {

struct LegacyLog {
    /// Appends one line (UTF-8) to the user's log.
    std::function<void(const std::string& utf8)> line;
    /// Empties the user's log; every recipe load starts with it.
    std::function<void()> clear;
    /// Turns names read from a recipe file (GBK bytes) into UTF-8. Empty: bytes unchanged.
    std::function<std::string(std::string_view fileText)> decodeFileText;
    /// Lets the window handle its pending events; the λ search calls it after each λ line.
    std::function<void()> processEvents;
    /// The user's decimal separator for the general and fixed number texts.
    std::string decimalSeparator = ".";

    void write(const std::string& utf8) const {
        if (line) line(utf8);
    }
    void clearAll() const {
        if (clear) clear();
    }
    void letWindowRun() const {
        if (processEvents) processEvents();
    }
    std::string fileText(std::string_view bytes) const {
        return decodeFileText ? decodeFileText(bytes) : std::string(bytes);
    }
};

/// A path as UTF-8 for a log line.
inline std::string pathText(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return {reinterpret_cast<const char*>(text.data()), text.size()};
}

}  // namespace matfit
