/*
 * Checks the CSV export of true and predicted values byte by byte, along with the lines it logs.
 * Each test exports into a scratch folder and reads the file back under its fixed name. The
 * failure tests cover an empty list, an unusable target and a write error, and check that whatever
 * stood in the file's place before is still there.
 */
#include <QFile>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/files/file_replace.h"
#include "legacy/prediction_export.h"
#include "legacy_test_support.h"

namespace matfit {
namespace {

using Lines = std::vector<std::string>;

// Spelled out as bytes so that the expected file does not depend on the encoding of this source.
constexpr char kHeaderBytes[] = "\xD1\xF9\xB1\xBE\xB1\xE0\xBA\xC5\x2C\xD5\xE6\xCA\xB5\xD6\xB5\x2C\xD4\xA4\xB2\xE2"
                                "\xD6\xB5\x2C\xBE\xF8\xB6\xD4\xB2\xD0\xB2\xEE\x0D\x0A";

class PredictionExport : public ::testing::Test {
protected:
    std::string exported() const { return test::readFile(folder.file("预测结果.csv")); }

    test::ScratchFolder folder;
    // GoogleTest builds a new fixture for each test, so no test sees another's log lines.
    test::CapturedLog log;
};

TEST_F(PredictionExport, WritesTheGbkHeaderAndOneCrLfLinePerPair) {
    EXPECT_EQ(std::string(kHeaderBytes), test::toGbk("样本编号,真实值,预测值,绝对残差\r\n"));
    // Values get six decimals and the absolute residual eight: |2.512 - 2.498765| = 0.01323500. In
    // the last pair the 3 vanishes, because neighbouring doubles near 1e17 are 16 apart.
    exportPredictions({{2.512, 2.498765}, {-1.5, -1.5}, {1234567.5, 1000000.25}, {-3.0, 1e17}}, folder.path(),
                      log.sink());
    EXPECT_EQ(exported(), std::string(kHeaderBytes) +
                              "1,2.512000,2.498765,0.01323500\r\n"
                              "2,-1.500000,-1.500000,0.00000000\r\n"
                              "3,1234567.500000,1000000.250000,234567.25000000\r\n"
                              "4,-3.000000,100000000000000000.000000,100000000000000000.00000000\r\n");
    EXPECT_EQ(log.lines, (Lines{"=== 数据导出完成 ===", "CSV文件路径：" + folder.file("预测结果.csv"), "导出数据行数：4"}));
}

TEST_F(PredictionExport, ASecondShorterExportLeavesNoOldLines) {
    exportPredictions({{1, 2}, {3, 4}, {5, 6}}, folder.path(), log.sink());
    exportPredictions({{7, 7.5}}, folder.path(), log.sink());
    EXPECT_EQ(exported(), std::string(kHeaderBytes) + "1,7.000000,7.500000,0.50000000\r\n");
    EXPECT_EQ(log.lines.back(), "导出数据行数：1");
}

TEST_F(PredictionExport, ReportsAnEmptyListAndAFolderThatCannotTakeTheFile) {
    exportPredictions({}, folder.path(), log.sink());
    EXPECT_EQ(log.lines, (Lines{"无预测数据可导出！"}));
    EXPECT_FALSE(std::filesystem::exists(folder.file("预测结果.csv")));

    // Emptied by hand so that the next comparison sees only the second export's line.
    log.lines.clear();
    const std::string missing = folder.file("no such folder");
    exportPredictions({{1, 2}}, missing, log.sink());
    EXPECT_EQ(log.lines, (Lines{"无法打开文件：" + missing + "/预测结果.csv"}));
}

TEST_F(PredictionExport, AFolderInTheFilesPlaceIsRefusedAndLeftAsItWas) {
    const std::string target = folder.file("预测结果.csv");
    std::filesystem::create_directory(target);
    exportPredictions({{1, 2}}, folder.path(), log.sink());
    EXPECT_EQ(log.lines, (Lines{"无法打开文件：" + target}));
    EXPECT_TRUE(std::filesystem::is_directory(target));
    // An empty folder also shows that no temporary file was left inside it.
    EXPECT_TRUE(std::filesystem::is_empty(target));
}

TEST_F(PredictionExport, AFailingDiskKeepsThePreviousFileAndReportsTheFailure) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    exportPredictions({{1, 2}}, folder.path(), log.sink());
    const std::string previous = exported();
    log.lines.clear();

    // Every write to the temporary file fails as on a full disk.
    const TemporaryFileOpener opener =
        setTemporaryFileOpener([](const std::string&) { return std::fopen("/dev/full", "wb"); });
    exportPredictions({{3, 4}, {5, 6}}, folder.path(), log.sink());
    // Put back before the checks, so that later tests write real files again.
    setTemporaryFileOpener(opener);

    const std::string reason = "写入文件失败：" + folder.file("预测结果.csv");
    // The write error's text appears in two log lines, each with its own prefix.
    EXPECT_EQ(log.lines, (Lines{"导出失败：" + reason, "导出CSV失败：" + reason}));
    EXPECT_EQ(exported(), previous);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), std::filesystem::directory_iterator()), 1);
}

}  // namespace
}  // namespace matfit
