#pragma once
// Two runs that write the same output files take turns: each holds an advisory lock on
// a lock file beside the outputs while it moves its files into place, so the files
// left are always one run's set.
#include <string>

namespace matfit {

/// While alive, holds an exclusive advisory lock (flock) on the file at `path`, created
/// for the purpose (readable and writable by this user only) and removed again when the
/// lock is let go; waits for a run that holds it. The lock file is opened without
/// following a symbolic link, and only one of this user's own is waited for. Where no
/// lock can be had (a folder this user may not create files in, a file of that name
/// that is another user's, a link, Windows) the holder goes on without one: the lock
/// keeps one user's runs apart, and each file is still replaced in one step.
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
