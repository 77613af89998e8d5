#pragma once
// Whether a symbolic link may be written through. In a shared sticky folder such as
// /tmp anyone may plant a link named like another user's output; the kernel's
// protected_symlinks rule then refuses to follow it, and so does matfit, which
// resolves links itself and would otherwise open the file the link names.
#include <string>

namespace matfit {

/// False when the symbolic link at `link` sits in a sticky, world-writable folder and
/// belongs neither to that folder's owner nor to the user running the process (the
/// kernel's fs.protected_symlinks rule, whether or not the kernel enforces it); true
/// otherwise, and always on systems without sticky folders (Windows).
bool mayFollowLink(const std::string& link);

}  // namespace matfit
