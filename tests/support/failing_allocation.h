#pragma once
// Makes one allocation fail on purpose, to test what a command does when memory runs
// out at any point of its work. The test program that compiles failing_allocation.cpp
// has its global operator new replaced by one that can fail on request.
#include <cstddef>

namespace matfit::test {

/// While alive, the `nth` allocation through operator new from now on (1: the next one)
/// throws std::bad_alloc, on whichever thread it comes.
class FailingAllocation {
public:
    explicit FailingAllocation(std::size_t nth);
    ~FailingAllocation();
    FailingAllocation(const FailingAllocation&) = delete;
    FailingAllocation& operator=(const FailingAllocation&) = delete;

    /// True once that allocation has failed.
    bool failed() const;
};

}  // namespace matfit::test
