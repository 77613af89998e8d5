#pragma once
// The heap keeps what it frees for the next load (useLargePagesForHeap); a process that
// is done with its data set hands those pages back instead of holding on to them.
namespace matfit {

/// On Linux with the GNU C library: the heaps' free pages returned to the system.
/// Elsewhere, and under the sanitizers, nothing.
void returnFreedHeapPages();

}  // namespace matfit
