#include "engine/files/file_replace.h"

#include <filesystem>
#include <optional>
#include <random>
#include <utility>

#include "engine/platform/file_attributes.h"
#include "engine/platform/interrupt_cleanup.h"
#include "engine/platform/link_protection.h"
#include "engine/platform/rename_over.h"
#include "engine/text/diagnostics.h"

namespace matfit {
namespace {

namespace fs = std::filesystem;

/// The set that catches this thread's replacements; none: they are renamed at once.
thread_local StagedReplacements* capturingSet = nullptr;

TemporaryFileOpener& temporaryFileOpener() {
    static TemporaryFileOpener opener;
    return opener;
}

std::FILE* openTemporary(const std::string& temporaryPath) {
    const auto& opener = temporaryFileOpener();
    // "x": never take over a file that happens to have the temporary's name.
    return opener ? opener(temporaryPath) : std::fopen(temporaryPath.c_str(), "wbx");
}

/// The file that writing to `path` would write: a symbolic link is followed, link by
/// link, to the file it names, which need not exist yet. Empty for a loop of links, and
/// for a link the kernel would not follow either (planted in a shared sticky folder by
/// another user), which is said in one "[错误]" line naming it.
std::optional<std::string> writtenFile(const std::string& path) {
    constexpr int kMaxLinks = 40;  // as many as Linux follows when opening a path
    fs::path target(path);
    std::error_code error;
    for (int links = 0; links <= kMaxLinks; ++links) {
        if (!fs::is_symlink(fs::symlink_status(target, error))) return target.string();
        if (!mayFollowLink(target.string())) {
            diagErr() << "[错误] 拒绝经由符号链接写入：" << target.string()
                      << "（该链接在人人可写的共享文件夹中，属于其他用户，可能指向别人的文件）";
            return std::nullopt;
        }
        const fs::path next = fs::read_symlink(target, error);
        if (error) return std::nullopt;
        target = next.is_absolute() ? next : target.parent_path() / next;
    }
    return std::nullopt;
}

/// A read-only or non-regular existing target is refused, as opening it for writing
/// would be, whatever the rights of the process (a rename could replace it anyway).
bool targetAcceptsWrites(const std::string& path) {
    std::error_code error;
    const fs::file_status status = fs::status(fs::path(path), error);
    if (error || !fs::exists(status)) return true;
    if (!fs::is_regular_file(status)) return false;
    constexpr auto kWrite = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    return (status.permissions() & kWrite) != fs::perms::none;
}

std::string temporaryPathFor(const std::string& path) {
    // Drawn afresh each time: an engine seeded once would give a forked copy of the
    // process the same names, and the second run writing beside the same file could
    // not create its temporary.
    std::random_device random;
    const auto bits = (static_cast<unsigned long long>(random()) << 32) ^ random();
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, ".%016llx.tmp", bits);
    return path + suffix;
}

}  // namespace

struct StagedReplacements::Staged {
    std::string temporary;
    std::string target;
    std::unique_ptr<RemoveOnInterrupt> cleanup;
};

StagedReplacements::Capture::Capture(StagedReplacements& set) : previous_(std::exchange(capturingSet, &set)) {}

StagedReplacements::Capture::~Capture() { capturingSet = previous_; }

StagedReplacements::StagedReplacements() = default;
StagedReplacements::StagedReplacements(StagedReplacements&&) noexcept = default;
StagedReplacements::~StagedReplacements() { discard(); }

bool StagedReplacements::commit() {
    std::size_t renamed = 0;
    while (renamed < staged_.size() && renameOver(staged_[renamed]->temporary, staged_[renamed]->target)) ++renamed;
    staged_.erase(staged_.begin(), staged_.begin() + static_cast<std::ptrdiff_t>(renamed));
    const bool all = staged_.empty();
    discard();
    return all;
}

void StagedReplacements::discard() {
    for (const auto& file : staged_) std::remove(file->temporary.c_str());
    staged_.clear();
}

TemporaryFileOpener setTemporaryFileOpener(TemporaryFileOpener opener) {
    std::swap(temporaryFileOpener(), opener);
    return opener;
}

ReplaceResult replaceFile(const std::string& path, std::string_view bytes) {
    bool handedOver = false;
    return replaceFile(path, [&]() -> std::string_view {
        if (handedOver) return {};
        handedOver = true;
        return bytes;
    });
}

ReplaceResult replaceFile(const std::string& path, const FileParts& nextPart) {
    // Through a symbolic link the file it names is replaced and the link kept, as
    // writing to the link would; the temporary goes beside that file, so the rename
    // stays on one file system. Neither the temporary's exclusive creation nor the
    // rename follows a link in the last component, so a link put there after it was
    // resolved is replaced itself, never written through.
    const std::optional<std::string> target = writtenFile(path);
    if (!target || !targetAcceptsWrites(*target)) return ReplaceResult::CannotOpen;
    const std::string temporaryPath = temporaryPathFor(*target);
    auto cleanup = std::make_unique<RemoveOnInterrupt>(temporaryPath);
    std::FILE* file = openTemporary(temporaryPath);
    if (!file) return ReplaceResult::CannotOpen;
    // Rights first, before any of the text is in the file.
    const bool adopted = adoptFileAttributes(*target, file);
    bool written = adopted;
    try {
        for (std::string_view part; written && !(part = nextPart()).empty();)
            written = std::fwrite(part.data(), 1, part.size(), file) == part.size();
    } catch (...) {
        // Making a part failed (out of memory): no half-written file stays behind.
        std::fclose(file);
        std::remove(temporaryPath.c_str());
        throw;
    }
    const bool flushed = std::fflush(file) == 0 && !std::ferror(file);
    const bool closed = std::fclose(file) == 0;
    if (written && flushed && closed && capturingSet) {
        try {
            capturingSet->staged_.push_back(std::make_unique<StagedReplacements::Staged>(
                StagedReplacements::Staged{temporaryPath, *target, std::move(cleanup)}));
        } catch (...) {
            std::remove(temporaryPath.c_str());  // out of memory: the temporary would be lost
            throw;
        }
        return ReplaceResult::Written;
    }
    if (written && flushed && closed && renameOver(temporaryPath, *target)) return ReplaceResult::Written;
    std::remove(temporaryPath.c_str());
    return ReplaceResult::WriteFailed;
}

}  // namespace matfit
