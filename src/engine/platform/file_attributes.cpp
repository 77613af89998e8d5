#include "engine/platform/file_attributes.h"

#if defined(_WIN32)

namespace matfit {

bool adoptFileAttributes(const std::string&, std::FILE*) { return true; }

}  // namespace matfit

#else
#include <sys/stat.h>
#include <unistd.h>

namespace matfit {

bool adoptFileAttributes(const std::string& existing, std::FILE* replacement) {
    struct stat old {};
    // lstat: `existing` is a file whose links were resolved already; should it have become
    // a link since, the rights of whatever it names now are not taken over.
    if (::lstat(existing.c_str(), &old) != 0 || !S_ISREG(old.st_mode)) return true;
    const int fd = ::fileno(replacement);
    struct stat fresh {};
    // Only a file this process created: never a device or pipe handed in instead.
    if (fd < 0 || ::fstat(fd, &fresh) != 0 || !S_ISREG(fresh.st_mode)) return true;
    // Owner first, as changing it may clear mode bits. Another user's file can only
    // keep its group, and only one the process belongs to; otherwise the replacement
    // stays the process's own.
    if (::fchown(fd, old.st_uid, old.st_gid) != 0) (void)::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
    // Read, write and execute bits for owner, group and others; set-id bits are not
    // carried over to a file that may now have another owner.
    return ::fchmod(fd, old.st_mode & 0777) == 0;
}

}  // namespace matfit

#endif
