#pragma once
// Threads kept waiting for parallelFor's work: starting a thread costs tens of
// microseconds on a busy or virtual machine, and a load or a fit hands out hundreds of
// pieces of work, each of a few milliseconds.
#include <cstddef>
#include <functional>

namespace matfit {

/// Runs `work` on the calling thread and on `helpers` waiting threads at once (started
/// the first time they are needed, and kept), and returns when every one has returned.
/// False, with nothing run, while another call has the threads (a call from within
/// `work`, or from another thread), or where threads are not kept: under an
/// address-space limit, where each waiting thread's stack would hold megabytes of it.
/// `work` must not throw.
bool runOnWaitingThreads(std::size_t helpers, const std::function<void()>& work);

}  // namespace matfit
