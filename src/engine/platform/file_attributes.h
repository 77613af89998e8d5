#pragma once
// A file written to replace another takes over the other's access rights, so replacing
// a private file never makes it readable to others.
#include <cstdio>
#include <string>

namespace matfit {

/// Gives the regular file open as `replacement` the permission bits of the file at
/// `existing` and, where the process may, its owner and group. True when there is no
/// such regular file (a symbolic link is not followed) or `replacement` is no regular
/// file (nothing to do), or when the
/// permission bits were set. On Windows, where a new file takes its rights from its
/// folder, nothing is done.
bool adoptFileAttributes(const std::string& existing, std::FILE* replacement);

}  // namespace matfit
