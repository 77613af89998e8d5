#pragma once
// Writing a whole file so that a failure never costs the previous one: the text goes to
// a new file in the same folder, which replaces the target only once it is complete.
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

namespace matfit {

enum class ReplaceResult {
    Written,
    CannotOpen,   ///< the target is read-only or a folder, or no file can be created beside it
    WriteFailed,  ///< writing, closing or renaming failed; the target is unchanged
};

/// Replaces the file at `path` (OS file-name encoding) with `bytes`.
ReplaceResult replaceFile(const std::string& path, std::string_view bytes);

/// Opens the temporary file for writing; tests swap in one that fails (e.g. /dev/full).
using TemporaryFileOpener = std::function<std::FILE*(const std::string& temporaryPath)>;

/// Installs `opener` (empty: the default, an exclusive fopen) and returns the previous one.
TemporaryFileOpener setTemporaryFileOpener(TemporaryFileOpener opener);

}  // namespace matfit
