#pragma once
// Backs the heap with large memory pages where the system offers them on request, so
// a 100 000-row data set (some 80 MB of rows) is mapped in a few dozen page faults
// instead of twenty thousand. Called once at program start, before other threads run.
namespace matfit {

/// On Linux with the GNU C library: an address range reserved for the main thread's
/// heap and marked for transparent huge pages, and freed memory kept for reuse. Elsewhere, and under the sanitizers (which bring their own allocator), nothing.
void useLargePagesForHeap();

}  // namespace matfit
