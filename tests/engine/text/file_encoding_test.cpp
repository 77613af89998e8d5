// Telling a file's encoding from its bytes: UTF-8 (with or without a byte-order mark)
// or GBK, and what counts as valid UTF-8.
#include <gtest/gtest.h>

#include <string>

#include "engine/text/file_encoding.h"
#include "support/gbk_text.h"

namespace matfit {
namespace {

TEST(FileEncoding, ValidUtf8RefusesStrayOverlongAndOutOfRangeSequences) {
    struct Case {
        std::string bytes;
        bool valid;
    };
    const Case cases[] = {
        {"SiO2,y", true},
        {"密度,折射率", true},
        {"cm\xC2\xB3", true},              // ³
        {"\xF0\x9F\x98\x80", true},        // an emoji, four bytes
        {"\xC0\x80", false},               // overlong NUL
        {"\xE0\x80\xAF", false},           // overlong '/'
        {"\xED\xA0\x80", false},           // a surrogate
        {"\xF4\x90\x80\x80", false},       // beyond U+10FFFF
        {"\xE5\xAF", false},               // cut off
        {"\xBF", false},                   // a continuation without its lead
        {test::toGbk("密度"), false},
    };
    for (const Case& c : cases) EXPECT_EQ(isValidUtf8(c.bytes), c.valid) << c.bytes;
}

TEST(FileEncoding, Utf8NeedsTheMarkOrALongSequenceElseTheTextIsGbk) {
    struct Case {
        const char* what;
        std::string bytes;
        bool hadBom;
        FileEncoding encoding;
    };
    const Case cases[] = {
        {"Chinese in UTF-8", "SiO2,密度", false, FileEncoding::Utf8},
        {"ASCII after the mark", "SiO2,y", true, FileEncoding::Utf8},
        {"ASCII", "SiO2,y", false, FileEncoding::Gbk},
        {"Chinese in GBK", test::toGbk("SiO2,密度"), false, FileEncoding::Gbk},
        // GBK that is valid UTF-8 of two-byte sequences ("ɫɢ") stays GBK.
        {"色散 in GBK", test::toGbk("SiO2,色散"), false, FileEncoding::Gbk},
        // So does UTF-8 whose only non-ASCII characters take two bytes, unless it has the mark.
        {"ρ in UTF-8", "SiO2,\xCF\x81", false, FileEncoding::Gbk},
        {"ρ in UTF-8 after the mark", "SiO2,\xCF\x81", true, FileEncoding::Utf8},
        {"GBK after a mark", test::toGbk("SiO2,密度"), true, FileEncoding::Gbk},
    };
    for (const Case& c : cases) EXPECT_EQ(encodingOf(c.bytes, c.hadBom), c.encoding) << c.what;
}

TEST(FileEncoding, OnlyALeadingMarkIsStripped) {
    EXPECT_EQ(stripUtf8Bom("\xEF\xBB\xBFSiO2").text, "SiO2");
    EXPECT_TRUE(stripUtf8Bom("\xEF\xBB\xBFSiO2").hadBom);
    EXPECT_EQ(stripUtf8Bom("a\xEF\xBB\xBF").text, "a\xEF\xBB\xBF");
    EXPECT_FALSE(stripUtf8Bom("a\xEF\xBB\xBF").hadBom);
}

}  // namespace
}  // namespace matfit
