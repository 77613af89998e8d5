#pragma once
// A temporary file being written is removed when Ctrl+C (SIGINT), a kill (SIGTERM),
// the terminal closing (SIGHUP) or Ctrl+\ (SIGQUIT) ends the program, instead of being
// left behind beside the file it was to replace.
#include <string>

namespace matfit {

/// While alive, SIGINT, SIGTERM, SIGHUP or SIGQUIT first removes the file at `path` and then ends the
/// process as the signal would have without this (a signal the process ignores stays
/// ignored). Several may be alive at once, in any threads; a path longer than
/// PATH_MAX, or more than 16 at once, are not removed. On Windows nothing is done: a
/// program there is ended without running any of its code.
class RemoveOnInterrupt {
public:
    explicit RemoveOnInterrupt(const std::string& path);
    ~RemoveOnInterrupt();
    RemoveOnInterrupt(const RemoveOnInterrupt&) = delete;
    RemoveOnInterrupt& operator=(const RemoveOnInterrupt&) = delete;

private:
    int slot_ = -1;
};

}  // namespace matfit
