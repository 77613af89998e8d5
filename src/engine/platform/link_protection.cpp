#include "engine/platform/link_protection.h"

#if defined(_WIN32)

namespace matfit {

bool mayFollowLink(const std::string&) { return true; }

}  // namespace matfit

#else
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

namespace matfit {

bool mayFollowLink(const std::string& link) {
    struct stat linkStatus {};
    if (::lstat(link.c_str(), &linkStatus) != 0 || !S_ISLNK(linkStatus.st_mode)) return true;
    const std::filesystem::path parent = std::filesystem::path(link).parent_path();
    struct stat folder {};
    // A folder that cannot be looked at is one the link cannot be in either: refused.
    if (::stat(parent.empty() ? "." : parent.c_str(), &folder) != 0) return false;
    const bool shared = (folder.st_mode & S_ISVTX) && (folder.st_mode & S_IWOTH);
    return !shared || linkStatus.st_uid == folder.st_uid || linkStatus.st_uid == ::geteuid();
}

}  // namespace matfit

#endif
