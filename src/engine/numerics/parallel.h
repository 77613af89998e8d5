#pragma once
// Runs independent pieces of one computation on the machine's cores. Each piece writes
// only its own results, and callers combine them in a fixed order, so results do not
// depend on the number of threads or on timing.
#include <cstddef>
#include <functional>
#include <limits>

namespace matfit {

/// Calls body(i) for every i in [0, count), spread over up to workerCount() threads;
/// returns when all calls are done. The first exception thrown by a call is rethrown.
/// `totalWork` estimates the arithmetic operations of all calls: small jobs run on the
/// calling thread, where starting threads would cost more than it saves. At most
/// `maxThreads` calls run at once (for calls that each hold much memory).
void parallelFor(std::size_t count, std::size_t totalWork, const std::function<void(std::size_t)>& body,
                 std::size_t maxThreads = std::numeric_limits<std::size_t>::max());

/// Threads parallelFor uses: the hardware's concurrency, at least 1.
std::size_t workerCount();

/// Threads parallelFor starts for calls of `totalWork` in all (1: they run on the calling
/// thread), at most workerCount(): the pieces worth cutting a computation into.
std::size_t threadsFor(std::size_t totalWork);

}  // namespace matfit
