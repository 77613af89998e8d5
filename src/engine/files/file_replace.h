#pragma once
// Writing a whole file so that a failure never costs the previous one: the text goes to
// a new file in the same folder, which replaces the target only once it is complete.
// The new file keeps the old one's access rights, a symbolic link is written through,
// and Ctrl+C or a kill while writing leaves no temporary file behind.
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

namespace matfit {

enum class ReplaceResult {
    Written,
    CannotOpen,   ///< the target is read-only or a folder, a loop of links, or no file can be created beside it
    WriteFailed,  ///< writing, closing or renaming failed; the target is unchanged
};

/// Replaces the file at `path` (OS file-name encoding) with `bytes`. A replaced file
/// keeps its permission bits (and owner and group where the process may set them); a
/// new one gets the usual rights of a new file. A symbolic link stays and the file it
/// names is replaced (or created).
ReplaceResult replaceFile(const std::string& path, std::string_view bytes);

/// The bytes of a file too long to hold whole, one part per call; an empty part ends it.
using FileParts = std::function<std::string_view()>;

/// replaceFile with the bytes written part by part as `nextPart` hands them over.
ReplaceResult replaceFile(const std::string& path, const FileParts& nextPart);

/// Opens the temporary file for writing; tests swap in one that fails (e.g. /dev/full).
using TemporaryFileOpener = std::function<std::FILE*(const std::string& temporaryPath)>;

/// Installs `opener` (empty: the default, an exclusive fopen) and returns the previous one.
TemporaryFileOpener setTemporaryFileOpener(TemporaryFileOpener opener);

}  // namespace matfit
