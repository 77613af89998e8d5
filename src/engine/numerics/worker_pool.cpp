#include "engine/numerics/worker_pool.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

#include "engine/platform/available_memory.h"

namespace matfit {
namespace {

class WorkerPool {
public:
    bool run(std::size_t helpers, const std::function<void()>& work) {
        if (inUse_.exchange(true)) return false;
        {
            std::lock_guard lock(mutex_);
            // A thread that cannot be started (no memory left for its stack) leaves its
            // share to those that did start.
            try {
                while (started_ < helpers) {
                    std::thread(&WorkerPool::wait, this, round_).detach();
                    ++started_;
                }
            } catch (const std::system_error&) {
            }
            work_ = &work;
            wanted_ = std::min(helpers, started_);
            joined_ = 0;
            ++round_;
        }
        wake_.notify_all();
        work();
        std::unique_lock lock(mutex_);
        // Helpers that have not woken yet stay out: the work is done.
        wanted_ = joined_;
        finished_.wait(lock, [&] { return running_ == 0; });
        work_ = nullptr;
        inUse_ = false;
        return true;
    }

private:
    /// A helper's life: `seen` is the last round before it was started, so that it takes
    /// part in the one it was started for.
    void wait(std::size_t seen) {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [&] { return round_ != seen && joined_ < wanted_; });
            seen = round_;
            ++joined_;
            ++running_;
            const std::function<void()>* work = work_;
            lock.unlock();
            (*work)();
            lock.lock();
            if (--running_ == 0) finished_.notify_one();
        }
    }

    std::atomic<bool> inUse_{false};  ///< set by the call that has the threads
    std::mutex mutex_;  ///< guards the rest
    std::condition_variable wake_;
    std::condition_variable finished_;
    std::size_t started_ = 0;
    const std::function<void()>* work_ = nullptr;
    std::size_t round_ = 0;    ///< one more for every call
    std::size_t wanted_ = 0;   ///< helpers the call takes
    std::size_t joined_ = 0;   ///< helpers that took part so far
    std::size_t running_ = 0;  ///< helpers still at work
};

}  // namespace

bool runOnWaitingThreads(std::size_t helpers, const std::function<void()>& work) {
    // Never destroyed: its threads wait until the program ends.
    static WorkerPool* const pool = addressSpaceIsLimited() ? nullptr : new WorkerPool;
    return pool && pool->run(helpers, work);
}

}  // namespace matfit
