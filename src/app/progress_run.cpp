#include "app/progress_run.h"

#include <mutex>
#include <vector>

namespace matfit {
namespace {

std::mutex leftWorkMutex;

std::vector<std::thread>& leftWork() {
    static std::vector<std::thread> workers;
    return workers;
}

}  // namespace

void leaveWorking(std::thread worker) {
    const std::lock_guard lock(leftWorkMutex);
    leftWork().push_back(std::move(worker));
}

void finishLeftWork() {
    std::vector<std::thread> workers;
    {
        const std::lock_guard lock(leftWorkMutex);
        workers.swap(leftWork());
    }
    for (std::thread& worker : workers) worker.join();
}

}  // namespace matfit
