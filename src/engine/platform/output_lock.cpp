#include "engine/platform/output_lock.h"

#if defined(_WIN32)

namespace matfit {

OutputLock::OutputLock(const std::string& path) : path_(path) {}
OutputLock::~OutputLock() = default;

}  // namespace matfit

#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace matfit {

OutputLock::OutputLock(const std::string& path) : path_(path) {
    int flags = O_RDWR | O_CREAT | O_NOFOLLOW;
#if defined(O_CLOEXEC)
    flags |= O_CLOEXEC;
#endif
    // The holder removes the lock file before letting go, so a run that was waiting may
    // hold a lock on a file no longer there: it tries again on the one now there.
    for (;;) {
        const int fd = ::open(path.c_str(), flags, 0600);
        if (fd < 0) return;
        // Only a lock file of this user's own is waited for: one another user put there
        // could be held by them for ever.
        struct stat opened {};
        if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_uid != ::geteuid()) {
            ::close(fd);
            return;
        }
        int locked;
        do locked = ::flock(fd, LOCK_EX);
        while (locked != 0 && errno == EINTR);
        struct stat named {};
        if (locked != 0) {
            ::close(fd);
            return;
        }
        if (::lstat(path.c_str(), &named) == 0 && named.st_dev == opened.st_dev && named.st_ino == opened.st_ino) {
            fd_ = fd;
            return;
        }
        ::close(fd);
    }
}

OutputLock::~OutputLock() {
    if (fd_ < 0) return;
    ::unlink(path_.c_str());
    ::close(fd_);  // lets go of the lock
}

}  // namespace matfit

#endif
