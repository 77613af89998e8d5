#include "engine/file_replace.h"

#include <filesystem>
#include <random>

#include "engine/platform/rename_over.h"

namespace matfit {
namespace {

TemporaryFileOpener& temporaryFileOpener() {
    static TemporaryFileOpener opener;
    return opener;
}

std::FILE* openTemporary(const std::string& temporaryPath) {
    const auto& opener = temporaryFileOpener();
    // "x": never take over a file that happens to have the temporary's name.
    return opener ? opener(temporaryPath) : std::fopen(temporaryPath.c_str(), "wbx");
}

/// A read-only or non-regular existing target is refused, as opening it for writing
/// would be, whatever the rights of the process (a rename could replace it anyway).
bool targetAcceptsWrites(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::file_status status = fs::status(fs::path(path), error);
    if (error || !fs::exists(status)) return true;
    if (!fs::is_regular_file(status)) return false;
    constexpr auto kWrite = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    return (status.permissions() & kWrite) != fs::perms::none;
}

std::string temporaryPathFor(const std::string& path) {
    static thread_local std::mt19937_64 random{std::random_device{}()};
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, ".%016llx.tmp", static_cast<unsigned long long>(random()));
    return path + suffix;
}

}  // namespace

TemporaryFileOpener setTemporaryFileOpener(TemporaryFileOpener opener) {
    std::swap(temporaryFileOpener(), opener);
    return opener;
}

ReplaceResult replaceFile(const std::string& path, std::string_view bytes) {
    if (!targetAcceptsWrites(path)) return ReplaceResult::CannotOpen;
    const std::string temporaryPath = temporaryPathFor(path);
    std::FILE* file = openTemporary(temporaryPath);
    if (!file) return ReplaceResult::CannotOpen;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    const bool flushed = std::fflush(file) == 0 && !std::ferror(file);
    const bool closed = std::fclose(file) == 0;
    if (written && flushed && closed && renameOver(temporaryPath, path)) return ReplaceResult::Written;
    std::remove(temporaryPath.c_str());
    return ReplaceResult::WriteFailed;
}

}  // namespace matfit
