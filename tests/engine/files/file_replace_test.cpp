/*
 * Checks that a file is either replaced whole or left as it was, with no temporary file beside it,
 * across normal writes, refusals, a full device and signals. The tests work in a scratch folder,
 * read the target back and count the folder's entries, so a stray temporary shows as one entry too
 * many. Some failures are staged by swapping the function that opens the temporary file; that
 * setting outlives a call and has to be put back. The POSIX part adds permission bits, owners,
 * symbolic links and a forked child killed in mid-write.
 */
#include <csignal>
#include <filesystem>
#include <new>

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "engine/files/file_replace.h"
#include "engine/files/output_text.h"
#include "engine/platform/sanitizers.h"
#include "support/diag_capture.h"
#include "support/scratch_folder.h"

namespace matfit {
namespace {

namespace fs = std::filesystem;

// Counts the direct entries of the folder, not what lies deeper: a subfolder or a symbolic link
// counts as one. The tests compare it with the number of entries they made themselves.
std::size_t filesIn(const test::ScratchFolder& dir) {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()));
}

TEST(ReplaceFile, WritesNewFilesAndReplacesOldOnesWithoutLeftovers) {
    test::ScratchFolder dir;
    const std::string path = dir.file("out.csv");
    EXPECT_EQ(replaceFile(path, "first"), ReplaceResult::Written);
    EXPECT_EQ(replaceFile(path, "second, longer"), ReplaceResult::Written);
    // Shorter than the text before it on purpose: writing over the old bytes in place without
    // truncating would leave "3rdond, longer".
    EXPECT_EQ(replaceFile(path, "3rd"), ReplaceResult::Written);
    EXPECT_EQ(test::readFile(path), "3rd");
    EXPECT_EQ(filesIn(dir), 1u);
}

TEST(ReplaceFile, ALongTextGoesOutPartByPartIntoOneFile) {
    test::ScratchFolder dir;
    const std::string path = dir.write("out.csv", "old");
    OutputText text;
    text << "head\r\n";
    // Traced through the calls: part 1 adds "1;", part 2 adds nothing but returns true, part 3
    // adds "3;", and part 4 adds "4;" while returning false. The text added by the call that
    // returns false still has to reach the file.
    int part = 0;
    // The second part adds nothing: the file goes on past it.
    ASSERT_TRUE(text.writeTo(path, [&](OutputText& more) {
        if (++part != 2) more << std::to_string(part) << ";";
        return part < 4;
    }));
    EXPECT_EQ(test::readFile(path), "head\r\n1;3;4;");
    EXPECT_EQ(filesIn(dir), 1u);

    // A part that cannot be made (out of memory) leaves the old file and no temporary.
    OutputText failing;
    failing << "new";
    // The exception has to pass through writeTo to the caller, after the cleanup that the next two
    // checks look for.
    EXPECT_THROW(failing.writeTo(path, [](OutputText&) -> bool { throw std::bad_alloc(); }), std::bad_alloc);
    EXPECT_EQ(test::readFile(path), "head\r\n1;3;4;");
    EXPECT_EQ(filesIn(dir), 1u);
}

TEST(ReplaceFile, RefusesReadOnlyFilesAndFolders) {
    test::ScratchFolder dir;
    const std::string readOnly = dir.write("locked.csv", "keep me");
    // The folder itself stays writable, and on POSIX a rename over a file asks only for write
    // permission on the folder. The refusal therefore has to come from a look at the file's own
    // permissions.
    fs::permissions(readOnly, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    EXPECT_EQ(replaceFile(readOnly, "new"), ReplaceResult::CannotOpen);
    EXPECT_EQ(test::readFile(readOnly), "keep me");

    fs::create_directory(dir.file("folder.csv"));
    EXPECT_EQ(replaceFile(dir.file("folder.csv"), "new"), ReplaceResult::CannotOpen);
    EXPECT_EQ(replaceFile(dir.file("missing/out.csv"), "new"), ReplaceResult::CannotOpen);
    EXPECT_EQ(filesIn(dir), 2u);
}

TEST(ReplaceFile, AFullDeviceLeavesTheOldFileAndNoTemporary) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    test::ScratchFolder dir;
    const std::string path = dir.write("out.csv", "old");
    // The returned stream leads to the device while the placeholder lies at temporaryPath, so a
    // cleanup has to remove the file by its path. The former opener is kept to be restored after
    // the call; otherwise later tests in this process would write to the full device too.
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

#ifndef _WIN32

TEST(ReplaceFile, AReplacedFileKeepsItsPermissionBitsAndOwner) {
    test::ScratchFolder dir;
    // With the common umask of 022 a newly created file gets 0644, which is none of these modes. A
    // replacement that merely kept the mode of its temporary would then fail here.
    for (const mode_t mode : {0600, 0640, 0604, 0755}) {
        SCOPED_TRACE(mode);
        const std::string path = dir.write("out.csv", "old");
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
        // Only root may give a file away; the replacement then goes to the same owner.
        const bool root = ::geteuid() == 0;
        if (root) {
            ASSERT_EQ(::chown(path.c_str(), 4321, 4322), 0);
        }
        EXPECT_EQ(replaceFile(path, "new"), ReplaceResult::Written);
        struct stat after {};
        ASSERT_EQ(::stat(path.c_str(), &after), 0);
        EXPECT_EQ(after.st_mode & 07777, mode);
        if (root) {
            EXPECT_EQ(after.st_uid, 4321u);
            EXPECT_EQ(after.st_gid, 4322u);
        }
        EXPECT_EQ(test::readFile(path), "new");
        EXPECT_EQ(filesIn(dir), 1u);
    }
}

TEST(ReplaceFile, WritesThroughSymbolicLinksToTheFileTheyName) {
    test::ScratchFolder dir;
    fs::create_directory(dir.file("data"));
    const std::string real = dir.write("data/model.csv", "old");
    ASSERT_EQ(::chmod(real.c_str(), 0600), 0);
    // A relative target is resolved against the folder of the link, not the working directory.
    // chain.csv leads through relative.csv to data/model.csv, dangling.csv names a file that does
    // not exist yet, and loop.csv names itself.
    fs::create_symlink("data/model.csv", dir.file("relative.csv"));
    fs::create_symlink(dir.file("relative.csv"), dir.file("chain.csv"));
    fs::create_symlink("data/new.csv", dir.file("dangling.csv"));
    fs::create_symlink("loop.csv", dir.file("loop.csv"));

    EXPECT_EQ(replaceFile(dir.file("relative.csv"), "first"), ReplaceResult::Written);
    EXPECT_EQ(replaceFile(dir.file("chain.csv"), "second"), ReplaceResult::Written);
    EXPECT_EQ(test::readFile(real), "second");
    struct stat after {};
    ASSERT_EQ(::stat(real.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode & 0777, 0600u);
    EXPECT_EQ(replaceFile(dir.file("dangling.csv"), "created"), ReplaceResult::Written);
    EXPECT_EQ(test::readFile(dir.file("data/new.csv")), "created");
    EXPECT_EQ(replaceFile(dir.file("loop.csv"), "never"), ReplaceResult::CannotOpen);
    // symlink_status looks at the link itself. A rename onto the link's path, instead of onto the
    // file it names, would have turned it into a regular file.
    for (const char* link : {"relative.csv", "chain.csv", "dangling.csv", "loop.csv"}) {
        EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir.file(link)))) << link;
    }

    // The read-only check and the write meet the same file.
    ASSERT_EQ(::chmod(real.c_str(), 0400), 0);
    EXPECT_EQ(replaceFile(dir.file("relative.csv"), "refused"), ReplaceResult::CannotOpen);
    EXPECT_EQ(test::readFile(real), "second");
    EXPECT_EQ(filesIn(dir), 5u);  // the four links and the folder
    // model.csv and new.csv: no temporary stays beside the target of a link either.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.file("data")), fs::directory_iterator()), 2);
}

// A link in a shared sticky folder is followed only as the kernel's protected_symlinks
// rule would: when it is the user's own or the folder owner's. Run as root, the test
// gives the links and folders another user id.
TEST(ReplaceFile, FollowsALinkInASharedStickyFolderOnlyWhenTheKernelWould) {
    if (::geteuid() != 0) GTEST_SKIP() << "giving a link another owner needs root";
    constexpr uid_t kOtherUser = 54321;
    const uid_t self = ::geteuid();
    struct Case {
        const char* what;
        mode_t folderMode;
        uid_t folderOwner;
        uid_t linkOwner;
        bool followed;
    };
    // The one refusal needs three things together: the sticky bit, write permission for others,
    // and a link owned by neither the user nor the folder's owner. Each other row takes away one
    // of them.
    const Case cases[] = {
        {"another user's link in a sticky world-writable folder", 01777, self, kOtherUser, false},
        {"the user's own link there", 01777, self, self, true},
        {"the folder owner's link there", 01777, kOtherUser, kOtherUser, true},
        {"another user's link in a world-writable folder without the sticky bit", 0777, self, kOtherUser, true},
        {"another user's link in a sticky folder only its owner may write", 01755, self, kOtherUser, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::ScratchFolder dir;
        fs::create_directory(dir.file("private"));
        const std::string victim = dir.write("private/important.txt", "secret");
        ASSERT_EQ(::chmod(dir.file("private").c_str(), 0700), 0);
        const std::string shared = dir.file("shared");
        fs::create_directory(shared);
        ASSERT_EQ(::chown(shared.c_str(), c.folderOwner, static_cast<gid_t>(-1)), 0);
        ASSERT_EQ(::chmod(shared.c_str(), c.folderMode), 0);
        const std::string link = dir.file("shared/DATA.csv_模型.csv");
        fs::create_symlink(victim, link);
        // lchown changes the link; chown would follow it and give the target file away instead.
        // The group value -1 leaves the group as it is.
        ASSERT_EQ(::lchown(link.c_str(), c.linkOwner, static_cast<gid_t>(-1)), 0);

        const test::DiagCapture diagnostics;
        const ReplaceResult result = replaceFile(link, "written");
        EXPECT_TRUE(fs::is_symlink(fs::symlink_status(link)));
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.file("private")), fs::directory_iterator()), 1);
        if (c.followed) {
            EXPECT_EQ(result, ReplaceResult::Written);
            EXPECT_EQ(test::readFile(victim), "written");
        } else {
            EXPECT_EQ(result, ReplaceResult::CannotOpen);
            EXPECT_EQ(test::readFile(victim), "secret");
            ASSERT_EQ(diagnostics.error.size(), 1u);
            EXPECT_NE(diagnostics.error[0].find("符号链接"), std::string::npos);
            EXPECT_NE(diagnostics.error[0].find(link), std::string::npos) << diagnostics.error[0];
        }
    }
}

TEST(ReplaceFile, AnInterruptOrKillWhileWritingLeavesNoTemporaryFile) {
#if defined(MATFIT_THREAD_SANITIZER)
    GTEST_SKIP() << "ThreadSanitizer holds a signal back until the write it interrupts returns, and this one never does";
#endif
    // Ctrl+C, a kill, the terminal closing, and Ctrl+\ (quit).
    constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
    for (const int signal : kEndingSignals) {
        SCOPED_TRACE(signal);
        test::ScratchFolder dir;
        const std::string path = dir.write("out.csv", "old");
        int pipeEnds[2];
        // Made before the fork so that both processes hold it. The parent later closes its copy of
        // the write end, so its read returns 0 instead of hanging if the child dies early.
        ASSERT_EQ(::pipe(pipeEnds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(pipeEnds[0]);
            // The program's own disposition, whatever the test runner's, and no core
            // file from SIGQUIT.
            for (const int ending : kEndingSignals) std::signal(ending, SIG_DFL);
            const rlimit noCore{0, 0};
            ::setrlimit(RLIMIT_CORE, &noCore);
            // The temporary file is made as usual, but the text goes into a pipe that
            // nobody empties, so the write is still going on when the signal comes.
            setTemporaryFileOpener([&](const std::string& temporaryPath) {
                // Creates the file that has to vanish when the signal comes. The stream returned
                // next does not point to it, so closing that stream removes nothing.
                if (std::FILE* file = std::fopen(temporaryPath.c_str(), "wbx")) std::fclose(file);
                return ::fdopen(pipeEnds[1], "wb");
            });
            OutputText text;
            // 8 MiB, far more than a pipe buffers, so the child blocks in the write until the
            // signal arrives.
            text << std::string(8 << 20, 'x');
            text.writeTo(path);
            ::_exit(0);  // not reached: the pipe never empties
        }
        ::close(pipeEnds[1]);
        char first = 0;
        const bool writing = ::read(pipeEnds[0], &first, 1) == 1;  // the child is in the write
        EXPECT_TRUE(writing);
        ::kill(child, signal);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ::close(pipeEnds[0]);
        // The child has to die of the signal itself, not exit with a code after cleaning up, so
        // that a waiting parent such as a shell can tell that it was interrupted.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "status " << status;
        EXPECT_EQ(test::readFile(path), "old");
        EXPECT_EQ(filesIn(dir), 1u) << "a temporary file is left";
    }
}

#endif

}  // namespace
}  // namespace matfit
