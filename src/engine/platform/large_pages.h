#pragma once
// Backs the heap with large memory pages where the system offers them on request, so
// a 100 000-row data set (some 80 MB of rows) is mapped in a few dozen page faults
// instead of twenty thousand. Called once at program start, before other threads run.
#include <cstddef>
#include <thread>
#include <vector>

namespace matfit {

/// On Linux with the GNU C library: an address range reserved for the main thread's
/// heap and marked for transparent huge pages, and freed memory kept for reuse. Elsewhere, and under the sanitizers (which bring their own allocator), nothing.
void useLargePagesForHeap();

/// The heaps' free pages returned to the system, for a process that is done with its
/// data set: the heap otherwise keeps them for the next load. Nothing where
/// useLargePagesForHeap does nothing.
void returnFreedHeapPages();

/// Has the next `bytes` of the calling thread's heap backed with memory by a few threads
/// of its own, while the caller goes on: the system clears every page it hands out, and
/// for the rows of a large data set that clearing costs as much as reading their text.
/// The caller's first writes there then find the pages ready. Only in the main thread's
/// heap as useLargePagesForHeap set it up; elsewhere nothing. Waits for its threads
/// when destroyed.
class HeapPrefault {
public:
    explicit HeapPrefault(std::size_t bytes);
    ~HeapPrefault();
    HeapPrefault(const HeapPrefault&) = delete;
    HeapPrefault& operator=(const HeapPrefault&) = delete;

private:
    std::vector<std::thread> threads_;
};

}  // namespace matfit
