// Version values through the first translation entry, and the about text made of them.
#include <QStringList>

#include <gtest/gtest.h>

#include "app/about_text.h"
#include "app/version_info_reader.h"
#include "matfit_version.h"

namespace matfit {
namespace {

using Translation = VersionData::Translation;
// A string table's path holds both numbers as eight hex digits, so this pair becomes "080403A8"
// and the next "040904B0".
constexpr Translation kChinese{0x0804, 0x03A8};
constexpr Translation kEnglish{0x0409, 0x04B0};

// The loader ignores the path it is given and builds a fresh block on each call. It captures the
// lists by value, so it may outlive the arguments.
VersionInfoReader::Loader blockLoader(std::vector<Translation> translations, std::vector<VersionBlock::StringTable> tables) {
    return [=](const QString&) { return std::make_unique<VersionBlock>(translations, tables); };
}

// CompanyName is left out on purpose: the test of a missing key relies on it.
VersionBlock::StringTable chineseTable() {
    return {kChinese,
            {{"Comments", QStringLiteral("注释")}, {"ProductName", QStringLiteral("主程序")}, {"ProductVersion", "2.0"}}};
}

TEST(VersionInfoReader, ReadsTheProgramsOwnValues) {
    // With no arguments the reader takes the program's own version data, so the expected version
    // comes from the build's macro and not from a literal.
    const VersionInfoReader reader;
    EXPECT_EQ(reader.comments(), QStringLiteral("材料数据模型拟合工具"));
    EXPECT_EQ(reader.fileDescription(), QStringLiteral("材料数据模型拟合工具"));
    EXPECT_EQ(reader.fileVersion(), QStringLiteral(MATFIT_VERSION));
    EXPECT_EQ(reader.productVersion(), QStringLiteral(MATFIT_VERSION));
    EXPECT_FALSE(reader.productName().isEmpty());
    EXPECT_FALSE(reader.companyName().isEmpty());
    EXPECT_EQ(reader.originalFilename(), "matfit.exe");
    EXPECT_TRUE(reader.author().isEmpty()) << "the resource has no Author";
}

TEST(VersionInfoReader, FindsNothingWhenTheFirstTranslationIsNotTheStringTablesOne) {
    // The only table belongs to the second translation. The reader builds its paths from the first
    // one, 040904B0, and does not go on to the next when that finds nothing.
    const VersionInfoReader reader({}, blockLoader({kEnglish, kChinese}, {chineseTable()}));
    EXPECT_TRUE(reader.comments().isEmpty());
    EXPECT_TRUE(reader.productName().isEmpty());
    EXPECT_TRUE(reader.productVersion().isEmpty());
}

TEST(VersionInfoReader, AMissingKeyLeavesOnlyThatValueEmpty) {
    const VersionInfoReader reader({}, blockLoader({kChinese}, {chineseTable()}));
    EXPECT_TRUE(reader.companyName().isEmpty());
    EXPECT_EQ(reader.comments(), QStringLiteral("注释"));
    EXPECT_EQ(reader.productName(), QStringLiteral("主程序"));
    EXPECT_EQ(reader.productVersion(), "2.0");
    // queryValue looks up any key by name and must agree with the named getter.
    EXPECT_EQ(reader.queryValue("ProductName"), QStringLiteral("主程序"));
    EXPECT_TRUE(reader.queryValue("Nothing").isEmpty());
}

TEST(VersionInfoReader, WithoutVersionDataOrTranslationEveryValueIsEmpty) {
    // Two ways to have no values: the loader returns null, or the block holds a table but no
    // translation from which to build a path.
    const VersionInfoReader none({}, [](const QString&) { return std::unique_ptr<VersionData>(); });
    const VersionInfoReader noTranslation({}, blockLoader({}, {chineseTable()}));
    for (const VersionInfoReader* reader : {&none, &noTranslation}) {
        EXPECT_TRUE(reader->comments().isEmpty());
        EXPECT_TRUE(reader->productVersion().isEmpty());
        EXPECT_TRUE(reader->queryValue("Comments").isEmpty());
    }
}

TEST(VersionInfoReader, ReadsTheFileItIsGiven) {
    QString asked;
    // The loader writes to `asked` through a reference. The path is checked before any getter is
    // called, so the loading has to happen in the constructor.
    const VersionInfoReader reader("other.exe", [&asked](const QString& path) {
        asked = path;
        return std::unique_ptr<VersionData>();
    });
    EXPECT_EQ(asked, "other.exe");
    EXPECT_TRUE(VersionInfoReader("/no/such/file").comments().isEmpty());
}

TEST(VersionInfoReader, AKeyThatMakesThePathLongerThan99CharactersFindsNothing) {
    // The prefix "\StringFileInfo\080403A8\" has 25 characters.
    const QString key74(74, QLatin1Char('K'));
    const QString key75(75, QLatin1Char('K'));
    // Both keys are in the table, so an empty answer for the longer one comes from the length
    // limit and not from a missing entry.
    VersionBlock::StringTable table{kChinese, {{key74, "fits"}, {key75, "too long"}}};
    const VersionInfoReader reader({}, blockLoader({kChinese}, {table}));
    EXPECT_EQ(reader.queryValue(key74.toStdString()), "fits");
    EXPECT_TRUE(reader.queryValue(key75.toStdString()).isEmpty());
}

TEST(VersionBlock, MatchesPathsWithoutRegardToCase) {
    // The block is queried directly here, without a reader that would build the path.
    const VersionBlock block({kChinese}, {chineseTable()});
    EXPECT_EQ(block.queryString("\\stringfileinfo\\080403a8\\comments"), QStringLiteral("注释"));
    // A translation without a table and a path that stops before the key both give no result.
    EXPECT_FALSE(block.queryString("\\StringFileInfo\\040904B0\\Comments"));
    EXPECT_FALSE(block.queryString("\\StringFileInfo\\080403A8"));
}

TEST(AboutText, PutsNameHostAndVersionFirstAndLeavesEmptyPlacesForMissingValues) {
    const QStringList full =
        aboutText(VersionInfoReader({}, blockLoader({kChinese}, {chineseTable()}))).split(QStringLiteral("\r\n"));
    // The lines are indexed below, so a wrong count has to end the test here.
    ASSERT_EQ(full.size(), 6);
    EXPECT_EQ(full.mid(0, 3), QStringList({"注释", "（主程序专用）", "版本:2.0"}));
    EXPECT_FALSE(full[3].isEmpty());

    const QStringList empty = aboutText(VersionInfoReader({}, blockLoader({}, {}))).split(QStringLiteral("\r\n"));
    // The fixed wording stays when its value is missing. Splitting keeps empty parts, so the
    // absent comment still counts as the first line.
    EXPECT_EQ(empty.mid(0, 3), QStringList({"", "（专用）", "版本:"}));
}

}  // namespace
}  // namespace matfit
