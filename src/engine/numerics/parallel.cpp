#include "engine/numerics/parallel.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "engine/numerics/worker_pool.h"

namespace matfit {

std::size_t workerCount() {
    static const std::size_t count = std::max(1u, std::thread::hardware_concurrency());
    return count;
}

std::size_t threadsFor(std::size_t totalWork) {
    constexpr std::size_t kWorkPerThread = 1 << 18;  // a thread start costs some 10 µs
    return std::min(workerCount(), std::max<std::size_t>(1, totalWork / kWorkPerThread));
}

void parallelFor(std::size_t count, std::size_t totalWork, const std::function<void(std::size_t)>& body,
                 std::size_t maxThreads) {
    const std::size_t threads = std::min({threadsFor(totalWork), count, maxThreads});
    if (threads <= 1) {
        for (std::size_t i = 0; i < count; ++i) body(i);
        return;
    }
    std::atomic<std::size_t> next{0};
    std::exception_ptr failure;
    std::mutex failureMutex;
    const auto work = [&] {
        for (std::size_t i; (i = next.fetch_add(1)) < count;) {
            try {
                body(i);
            } catch (...) {
                std::lock_guard lock(failureMutex);
                if (!failure) failure = std::current_exception();
            }
        }
    };
    if (runOnWaitingThreads(threads - 1, work)) {
        if (failure) std::rethrow_exception(failure);
        return;
    }
    // The waiting threads are busy with a call of their own (or not kept): threads of
    // this call's own. A thread that cannot be started (no memory left for its stack)
    // leaves its share to the threads that did start: the calls all run all the same.
    std::vector<std::thread> helpers;
    helpers.reserve(threads - 1);
    try {
        for (std::size_t t = 1; t < threads; ++t) helpers.emplace_back(work);
    } catch (const std::system_error&) {
    }
    work();
    for (auto& helper : helpers) helper.join();
    if (failure) std::rethrow_exception(failure);
}

}  // namespace matfit
