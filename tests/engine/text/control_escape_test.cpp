#include <string>

#include <gtest/gtest.h>

#include "engine/text/control_escape.h"

namespace matfit {
namespace {

TEST(EscapeControls, WritesControlCharactersAsEscapesAndLeavesEverythingElse) {
    const struct {
        std::string text;
        const char* line;
        const char* json;
    } cases[] = {
        {"密度(g/cm3)\tSiO2", "密度(g/cm3)\tSiO2", "密度(g/cm3)\tSiO2"},
        {"\x1b]0;owned\x07x.csv", "\\x1b]0;owned\\x07x.csv", "\\u001b]0;owned\\u0007x.csv"},
        {"a\x1b[2Jb", "a\\x1b[2Jb", "a\\u001b[2Jb"},
        {"line\r\nnext", "line\\x0d\\x0anext", "line\\u000d\nnext"},
        {std::string("nul\0end", 7), "nul\\x00end", "nul\\u0000end"},
        {"del\x7f", "del\\x7f", "del\\u007f"},
        {"c1 \xc2\x9b" "2J \xc2\x80 \xc2\x9f", "c1 \\u009b2J \\u0080 \\u009f", "c1 \\u009b2J \\u0080 \\u009f"},
        // Not C1: U+00A0 and the letters after it, GBK bytes, a lone lead byte at the end.
        {"\xc2\xa0\xc3\xa9 \xc3\x9f", "\xc2\xa0\xc3\xa9 \xc3\x9f", "\xc2\xa0\xc3\xa9 \xc3\x9f"},
        {"\xc3\xdc\xb6\xc8 \x81\x9b", "\xc3\xdc\xb6\xc8 \x81\x9b", "\xc3\xdc\xb6\xc8 \x81\x9b"},
        {"end\xc2", "end\xc2", "end\xc2"},
        {"C:\\data\\x1b.csv", "C:\\data\\x1b.csv", "C:\\data\\x1b.csv"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(escapeControls(c.text, ControlEscape::Line), c.line);
        EXPECT_EQ(escapeControls(c.text, ControlEscape::Json), c.json);
    }
}

}  // namespace
}  // namespace matfit
