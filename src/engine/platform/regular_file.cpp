/*
 * Looks at a path's kind with a stat call, opens it only if that says regular, then queries the
 * open descriptor again, so the returned kind and size describe the file actually held. Both
 * platform branches fill one OpenedFile as they go and return it at the first failed check. It
 * starts out as Unopenable, so a failed first stat can return it untouched. A kind other than
 * Regular always comes with an empty handle.
 */
#include "engine/platform/regular_file.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <utility>

#if defined(_WIN32)
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace matfit {

#if defined(_WIN32)

namespace {

FileKind kindOf(unsigned short mode) {
    switch (mode & _S_IFMT) {
        case _S_IFREG: return FileKind::Regular;
        case _S_IFDIR: return FileKind::Directory;
        case _S_IFCHR: return FileKind::CharacterDevice;  // CON, NUL, COM1
        default: return FileKind::Other;
    }
}

}  // namespace

OpenedFile openRegularFile(const std::string& path) {
    OpenedFile opened;
    struct _stat64 status {};
    if (_stat64(path.c_str(), &status) != 0) return opened;
    opened.kind = kindOf(status.st_mode);
    if (opened.kind != FileKind::Regular) return opened;
    FileHandle file(std::fopen(path.c_str(), "rb"));
    // Returning from here on closes the stream through FileHandle, so no path needs its own
    // fclose.
    if (!file || _fstat64(_fileno(file.get()), &status) != 0) {
        opened.kind = FileKind::Unopenable;
        return opened;
    }
    opened.kind = kindOf(status.st_mode);
    if (opened.kind != FileKind::Regular) return opened;
    opened.size = static_cast<std::uint64_t>(status.st_size);
    opened.file = std::move(file);
    return opened;
}

#else

namespace {

FileKind kindOf(mode_t mode) {
    if (S_ISREG(mode)) return FileKind::Regular;
    if (S_ISDIR(mode)) return FileKind::Directory;
    if (S_ISCHR(mode)) return FileKind::CharacterDevice;
    if (S_ISBLK(mode)) return FileKind::BlockDevice;
    if (S_ISFIFO(mode)) return FileKind::Pipe;
    if (S_ISSOCK(mode)) return FileKind::Socket;
    return FileKind::Other;
}

}  // namespace

OpenedFile openRegularFile(const std::string& path) {
    OpenedFile opened;
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return opened;
    opened.kind = kindOf(status.st_mode);
    if (opened.kind != FileKind::Regular) return opened;
    // Without waiting: should the path have become a pipe since, open() returns at once.
    int flags = O_RDONLY | O_NONBLOCK | O_NOCTTY;
#if defined(O_CLOEXEC)
    flags |= O_CLOEXEC;
#endif
    const int fd = ::open(path.c_str(), flags);
    if (fd < 0) {
        opened.kind = FileKind::Unopenable;
        return opened;
    }
    if (::fstat(fd, &status) != 0) {
        ::close(fd);
        opened.kind = FileKind::Unopenable;
        return opened;
    }
    opened.kind = kindOf(status.st_mode);
    // The kind found on the descriptor is what the caller sees: a path swapped for a FIFO after
    // the first check reports Pipe.
    if (opened.kind != FileKind::Regular) {
        ::close(fd);
        return opened;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // fdopen takes over the descriptor only when it succeeds. From then on FileHandle's fclose
    // closes it too; after a failure it must be closed by hand.
    opened.file = FileHandle(::fdopen(fd, "rb"));
    if (!opened.file) {
        ::close(fd);
        opened.kind = FileKind::Unopenable;
        return opened;
    }
    opened.size = static_cast<std::uint64_t>(status.st_size);
    return opened;
}

#endif

}  // namespace matfit
