#pragma once
// Writing a whole file so that a failure never costs the previous one: the text goes to
// a new file in the same folder, which replaces the target only once it is complete.
// The new file keeps the old one's access rights, a symbolic link is written through
// (unless another user planted it in a shared folder),
// and Ctrl+C or a kill while writing leaves no temporary file behind.
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace matfit {

enum class ReplaceResult {
    Written,
    CannotOpen,   ///< the target is read-only or a folder, a loop of links, a link planted by another
                  ///< user in a shared sticky folder, or no file can be created beside it
    WriteFailed,  ///< writing, closing or renaming failed; the target is unchanged
};

/// Replaces the file at `path` (OS file-name encoding) with `bytes`. A replaced file
/// keeps its permission bits (and owner and group where the process may set them); a
/// new one gets the usual rights of a new file. A symbolic link stays and the file it
/// names is replaced (or created), unless the kernel would refuse to follow it: a link
/// in a sticky, world-writable folder (/tmp) that belongs neither to the folder's owner
/// nor to this user is refused (CannotOpen, with a "[错误]" line naming it) and nothing
/// is written.
ReplaceResult replaceFile(const std::string& path, std::string_view bytes);

/// The bytes of a file too long to hold whole, one part per call; an empty part ends it.
using FileParts = std::function<std::string_view()>;

/// replaceFile with the bytes written part by part as `nextPart` hands them over.
ReplaceResult replaceFile(const std::string& path, const FileParts& nextPart);

/// Files written but not yet in place, so that several replace their targets together
/// or none does. While capture() runs, replaceFile on that thread writes, flushes and
/// closes each new file as usual but leaves it as its temporary beside the target
/// (reporting Written); commit() then renames them over their targets. Temporaries
/// that are never committed are removed when the set is discarded or destroyed, and on
/// Ctrl+C or a kill while they wait.
class StagedReplacements {
public:
    StagedReplacements();
    ~StagedReplacements();
    StagedReplacements(StagedReplacements&&) noexcept;
    StagedReplacements& operator=(StagedReplacements&&) = delete;

    /// Runs `write` with this set catching the replacements made on this thread.
    template <class Write>
    auto capture(Write&& write) {
        const Capture capturing(*this);
        return write();
    }
    /// Moves every staged file into place, in the order written, stopping at the first
    /// rename that fails (the files after it stay as they were and their temporaries are
    /// removed); false then. Renames cannot be undone, so a failure after the first
    /// rename leaves the ones before it done: with all new files complete on the same
    /// file system, only a target that changed meanwhile (now a folder) can do that.
    bool commit();
    /// Removes every staged temporary, leaving the targets as they were.
    void discard();

private:
    friend ReplaceResult replaceFile(const std::string& path, const FileParts& nextPart);
    struct Staged;
    class Capture {
    public:
        explicit Capture(StagedReplacements& set);
        ~Capture();
        Capture(const Capture&) = delete;
        Capture& operator=(const Capture&) = delete;

    private:
        StagedReplacements* previous_;
    };

    std::vector<std::unique_ptr<Staged>> staged_;
};

/// Opens the temporary file for writing; tests swap in one that fails (e.g. /dev/full).
using TemporaryFileOpener = std::function<std::FILE*(const std::string& temporaryPath)>;

/// Installs `opener` (empty: the default, an exclusive fopen) and returns the previous one.
TemporaryFileOpener setTemporaryFileOpener(TemporaryFileOpener opener);

}  // namespace matfit
