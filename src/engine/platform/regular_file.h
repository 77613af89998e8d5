#pragma once
// Opening a data file for reading, when it is a regular file. A device (/dev/zero) or a
// pipe is no data file: reading one may never end, and opening a pipe that has no
// writer waits for one. So the kind of file is looked at before it is opened, and again
// on the opened file in case the path was replaced in between.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace matfit {

/// What a path names, as far as reading it goes.
enum class FileKind {
    Regular,          ///< a file on disk (a symbolic link to one counts as one)
    Unopenable,       ///< missing, not accessible, or the open failed
    Directory,
    CharacterDevice,  ///< /dev/zero, /dev/urandom, a terminal
    BlockDevice,
    Pipe,             ///< a FIFO
    Socket,
    Other,
};

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

struct OpenedFile {
    FileHandle file;         ///< open for binary reading; empty unless `kind` is Regular
    FileKind kind = FileKind::Unopenable;
    std::uint64_t size = 0;  ///< bytes when opened
};

/// Opens `path` (file-name encoding) for reading when it names a regular file; never
/// opens anything else, and never waits.
OpenedFile openRegularFile(const std::string& path);

}  // namespace matfit
