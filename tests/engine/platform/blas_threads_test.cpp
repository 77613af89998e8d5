#include "engine/platform/blas_threads.h"

#include <cblas.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>

#include "engine/platform/sanitizers.h"

namespace matfit {
namespace {

/// Threads a process has before it starts any: its own, and ThreadSanitizer's background
/// thread in a build it instruments.
#if defined(MATFIT_THREAD_SANITIZER)
constexpr std::ptrdiff_t kThreadsOfAnIdleProcess = 2;
#else
constexpr std::ptrdiff_t kThreadsOfAnIdleProcess = 1;
#endif

std::ptrdiff_t threadsOfThisProcess() {
    return std::distance(std::filesystem::directory_iterator("/proc/self/task"), std::filesystem::directory_iterator());
}

TEST(BlasThreads, OpenBlasRunsOnTheCallingThreadFromTheStart) {
    // Before any BLAS call of this test program.
    EXPECT_EQ(openblas_get_num_threads(), 1);
    // The engine's own workers are joined when their work is done: any thread besides
    // this one would be OpenBLAS's, started when it was loaded.
    if (std::filesystem::exists("/proc/self/task")) {
        EXPECT_EQ(threadsOfThisProcess(), kThreadsOfAnIdleProcess);
    }
    runBlasOnCallingThread();
    EXPECT_EQ(openblas_get_num_threads(), 1);
}

}  // namespace
}  // namespace matfit
