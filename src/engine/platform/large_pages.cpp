#include "engine/platform/large_pages.h"

#include <cstdlib>  // defines __GLIBC__ where the GNU C library is used

#include "engine/platform/available_memory.h"
#include "engine/platform/sanitizers.h"

#if defined(__linux__) && defined(__GLIBC__) && !defined(MATFIT_SANITIZED)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <system_error>

namespace matfit {
namespace {

/// Where the heap set up below starts, 0 when it was not, and the thread whose heap it is.
std::uintptr_t heapStart = 0;
std::thread::id mainThread;

}  // namespace

void useLargePagesForHeap() {
    // Under an address-space limit (ulimit -v) a heap that grows in large steps would
    // fail long before the memory runs out: keep the allocator's own small steps. And
    // every thread's own heap would set aside 64 MB of address space (a fit's workers
    // alone most of a gigabyte): all threads share the one heap instead.
    if (addressSpaceIsLimited()) {
        mallopt(M_ARENA_MAX, 1);
        return;
    }
    // Address space only: pages are backed as the program touches them.
    constexpr std::size_t kReserved = std::size_t{512} << 20;
    constexpr std::size_t kLargeBlock = 16 << 20;  // below the mmap threshold set next
    constexpr std::uintptr_t kHugePage = 2 << 20;
    // Blocks up to 32 MB come from the heap, and freed memory stays in it instead of
    // being returned and faulted in again on the next load. Worker threads keep their
    // own heaps, so the data set's rows are allocated on the main thread.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(kReserved));
    mallopt(M_TOP_PAD, static_cast<int>(kReserved));
    const auto before = reinterpret_cast<std::uintptr_t>(sbrk(0));
    // Grows the heap by the block plus the pad; volatile, or the compiler may drop an
    // allocation that is freed unused.
    void* volatile block = std::malloc(kLargeBlock);
    const auto after = reinterpret_cast<std::uintptr_t>(sbrk(0));
    std::free(block);
    mallopt(M_TOP_PAD, 64 << 20);
    const std::uintptr_t first = (before + kHugePage - 1) & ~(kHugePage - 1);
    if (after > first) madvise(reinterpret_cast<void*>(first), after - first, MADV_HUGEPAGE);
    heapStart = before;
    mainThread = std::this_thread::get_id();
}

HeapPrefault::HeapPrefault(std::size_t bytes) {
    // Slices of a few large pages, each on its own thread; less memory than one slice is
    // cleared sooner than a thread starts.
    constexpr std::uintptr_t kSlice = std::uintptr_t{8} << 20;
    if (heapStart == 0 || bytes < kSlice) return;
    // New blocks come from the free top of the main thread's heap, which mallinfo2
    // measures (its keepcost), up to the heap's end. Another thread's heap is elsewhere.
    if (std::this_thread::get_id() != mainThread) return;
    const auto top = reinterpret_cast<std::uintptr_t>(sbrk(0));
    const std::uintptr_t freeTop = mallinfo2().keepcost;
    if (top < heapStart || freeTop > top - heapStart) return;
    const std::uintptr_t page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const std::uintptr_t start = (top - freeTop) & ~(page - 1);
    const std::uintptr_t end = std::min<std::uintptr_t>(top, start + bytes);
    constexpr std::size_t kMaxThreads = 6;
    const std::uintptr_t slice = std::max(kSlice, ((end - start) / kMaxThreads + kSlice - 1) & ~(kSlice - 1));
    try {
        for (std::uintptr_t from = start; from < end; from += slice) {
            const std::size_t length = std::min(slice, end - from);
            threads_.emplace_back([from, length] { madvise(reinterpret_cast<void*>(from), length, MADV_POPULATE_WRITE); });
        }
    } catch (const std::system_error&) {
        // No thread to spare: the pages are backed when first written, as without this.
    }
}

HeapPrefault::~HeapPrefault() {
    for (std::thread& thread : threads_) thread.join();
}

void returnFreedHeapPages() { malloc_trim(0); }

}  // namespace matfit

#else

namespace matfit {

void useLargePagesForHeap() {}

void returnFreedHeapPages() {}

HeapPrefault::HeapPrefault(std::size_t) {}

HeapPrefault::~HeapPrefault() = default;

}  // namespace matfit

#endif
