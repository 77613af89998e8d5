// parallelFor on the threads it keeps waiting: every call once, whoever else calls it.
#include "engine/numerics/parallel.h"

#include <atomic>
#include <cstddef>
#include <stdexcept>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace matfit {
namespace {

constexpr std::size_t kEnoughWork = std::size_t{1} << 30;  // worth every core

/// Runs parallelFor over `count` calls and counts how often each index was called.
std::vector<int> callsOf(std::size_t count) {
    std::vector<std::atomic<int>> calls(count);
    parallelFor(count, kEnoughWork, [&](std::size_t i) { ++calls[i]; });
    return std::vector<int>(calls.begin(), calls.end());
}

TEST(ParallelFor, RunsEveryCallOnceOverManyRoundsOfAnySize) {
    // Rounds one after another reuse the waiting threads: none may miss a round's end
    // or take part in the next one's before it starts.
    for (int round = 0; round < 300; ++round) {
        const std::size_t count = 1 + static_cast<std::size_t>(round) % 40;
        EXPECT_EQ(callsOf(count), std::vector<int>(count, 1)) << "round " << round;
    }
}

TEST(ParallelFor, CallsFromWithinACallAndFromOtherThreadsAllRun) {
    // A call inside a call, and calls from several threads at once, find the waiting
    // threads taken and start threads of their own.
    std::atomic<int> inner{0};
    parallelFor(16, kEnoughWork, [&](std::size_t) {
        parallelFor(8, kEnoughWork, [&](std::size_t) { ++inner; });
    });
    EXPECT_EQ(inner.load(), 16 * 8);

    std::vector<std::thread> callers;
    std::vector<std::vector<int>> results(4);
    for (std::size_t t = 0; t < results.size(); ++t) {
        callers.emplace_back([&, t] {
            for (int round = 0; round < 50; ++round) results[t] = callsOf(33);
        });
    }
    for (std::thread& caller : callers) caller.join();
    for (const std::vector<int>& result : results) EXPECT_EQ(result, std::vector<int>(33, 1));
}

TEST(ParallelFor, RethrowsTheFirstFailureAfterEveryOtherCallRan) {
    std::atomic<int> ran{0};
    EXPECT_THROW(parallelFor(64, kEnoughWork,
                             [&](std::size_t i) {
                                 ++ran;
                                 if (i == 5) throw std::runtime_error("call 5");
                             }),
                 std::runtime_error);
    EXPECT_EQ(ran.load(), 64);
    EXPECT_EQ(callsOf(64), std::vector<int>(64, 1)) << "the threads are free again";
}

}  // namespace
}  // namespace matfit
