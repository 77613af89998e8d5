/*
 * Checks that replaceFile puts the whole new content at a path or leaves what was there, and that
 * its result says which. Each test works in its own scratch folder and counts the entries with
 * filesIn, so a leftover temporary shows up as one too many. The full-device test swaps in its own
 * temporary-file opener and must put the previous one back, because the setting outlasts the call.
 */
#include <filesystem>

#include <gtest/gtest.h>

#include "engine/file_replace.h"
#include "support/scratch_folder.h"

namespace matfit {
namespace {

namespace fs = std::filesystem;

std::size_t filesIn(const test::ScratchFolder& dir) {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()));
}

TEST(ReplaceFile, WritesNewFilesAndReplacesOldOnesWithoutLeftovers) {
    test::ScratchFolder dir;
    const std::string path = dir.file("out.csv");
    EXPECT_EQ(replaceFile(path, "first"), ReplaceResult::Written);
    EXPECT_EQ(replaceFile(path, "second, longer"), ReplaceResult::Written);
    // The last text is shorter than the one before it, so bytes left over from writing in place
    // would show in the read below.
    EXPECT_EQ(replaceFile(path, "3rd"), ReplaceResult::Written);
    EXPECT_EQ(test::readFile(path), "3rd");
    EXPECT_EQ(filesIn(dir), 1u);
}

TEST(ReplaceFile, RefusesReadOnlyFilesAndFolders) {
    test::ScratchFolder dir;
    const std::string readOnly = dir.write("locked.csv", "keep me");
    fs::permissions(readOnly, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    EXPECT_EQ(replaceFile(readOnly, "new"), ReplaceResult::CannotOpen);
    EXPECT_EQ(test::readFile(readOnly), "keep me");

    fs::create_directory(dir.file("folder.csv"));
    EXPECT_EQ(replaceFile(dir.file("folder.csv"), "new"), ReplaceResult::CannotOpen);
    EXPECT_EQ(replaceFile(dir.file("missing/out.csv"), "new"), ReplaceResult::CannotOpen);
    // The locked file and the folder are the two entries; a refused write adds none.
    EXPECT_EQ(filesIn(dir), 2u);
}

TEST(ReplaceFile, AFullDeviceLeavesTheOldFileAndNoTemporary) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    test::ScratchFolder dir;
    const std::string path = dir.write("out.csv", "old");
    const TemporaryFileOpener previous = setTemporaryFileOpener([&](const std::string& temporaryPath) {
        // The temporary exists, as it would on a full disk.
        if (std::FILE* placeholder = std::fopen(temporaryPath.c_str(), "wb")) std::fclose(placeholder);
        return std::fopen("/dev/full", "wb");
    });
    EXPECT_EQ(replaceFile(path, std::string(100000, 'x')), ReplaceResult::WriteFailed);
    setTemporaryFileOpener(previous);
    EXPECT_EQ(test::readFile(path), "old");
    EXPECT_EQ(filesIn(dir), 1u);
}

}  // namespace
}  // namespace matfit
