#pragma once
// Little address space left, so that running out of memory can be tested without
// gigabytes. Meant for the child process of a death test (EXPECT_EXIT) in the
// "threadsafe" style, which starts the test program afresh: a forked copy of a process
// whose heap holds memory freed by earlier tests would allocate into that instead.
#include <cstddef>

namespace matfit::test {

/// True where limitAddressSpace works (Linux, not under AddressSanitizer or ThreadSanitizer).
bool canLimitAddressSpace();

/// Lets the process map only `headroom` bytes more than it has mapped now (RLIMIT_AS);
/// false when that cannot be done.
bool limitAddressSpace(std::size_t headroom);

}  // namespace matfit::test
