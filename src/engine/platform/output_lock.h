#pragma once
// Two runs that write the same output files take turns: each holds an advisory lock on
// a lock file beside the outputs while it moves its files into place, so the files
// left are always one run's set.
#include <string>

namespace matfit {

/// While alive, holds an exclusive advisory lock (flock) on the file at `path`, created
/// for the purpose and removed again when the lock is let go; waits for a run that
/// holds it. The lock file is opened without following a symbolic link. Where no lock
/// can be had (a read-only folder, a file of that name that is another user's or a
/// link, Windows) the holder goes on without one: the lock only keeps matfit's own runs
/// apart, and each file is still replaced in one step.
class OutputLock {
public:
    explicit OutputLock(const std::string& path);
    ~OutputLock();
    OutputLock(const OutputLock&) = delete;
    OutputLock& operator=(const OutputLock&) = delete;

private:
    std::string path_;
    int fd_ = -1;
};

}  // namespace matfit
