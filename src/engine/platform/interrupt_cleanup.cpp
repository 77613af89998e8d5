#include "engine/platform/interrupt_cleanup.h"

#if defined(_WIN32)

namespace matfit {

RemoveOnInterrupt::RemoveOnInterrupt(const std::string&) {}
RemoveOnInterrupt::~RemoveOnInterrupt() = default;

}  // namespace matfit

#else
#include <climits>
#include <csignal>
#include <cstring>
#include <mutex>

#include <atomic>
#include <unistd.h>

namespace matfit {
namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr int kSignalCount = sizeof kSignals / sizeof kSignals[0];
constexpr int kSlotCount = 16;

enum SlotState : int { kFree, kBusy, kArmed };

/// A path the handler removes while the slot is armed. The path is written only while
/// the slot is busy, so the handler never reads one half written.
struct Slot {
    std::atomic<int> state{kFree};
    char path[PATH_MAX];
};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler reads the slot states");

Slot slots[kSlotCount];

// The actions the handler replaced, and how many slots are armed; both only changed
// under the mutex, outside the handler.
std::mutex installMutex;
int armedCount = 0;
struct sigaction previousActions[kSignalCount];
bool replaced[kSignalCount] = {};

extern "C" void removeArmedPathsAndEnd(int signal) {
    // Only async-signal-safe calls: unlink, sigaction, raise.
    for (Slot& slot : slots) {
        if (slot.state.load() == kArmed) ::unlink(slot.path);
    }
    for (int i = 0; i < kSignalCount; ++i) {
        if (kSignals[i] == signal) ::sigaction(signal, &previousActions[i], nullptr);
    }
    // Blocked while this handler runs: delivered, with the action restored above, as
    // soon as it returns.
    ::raise(signal);
}

void installHandler() {
    struct sigaction action {};
    action.sa_handler = removeArmedPathsAndEnd;
    sigemptyset(&action.sa_mask);
    for (int signal : kSignals) sigaddset(&action.sa_mask, signal);
    for (int i = 0; i < kSignalCount; ++i) {
        struct sigaction current {};
        ::sigaction(kSignals[i], nullptr, &current);
        // A program started to ignore Ctrl+C (in the background, under nohup) keeps doing so.
        replaced[i] = current.sa_handler != SIG_IGN;
        if (replaced[i]) ::sigaction(kSignals[i], &action, &previousActions[i]);
    }
}

void restoreHandler() {
    for (int i = 0; i < kSignalCount; ++i) {
        if (replaced[i]) ::sigaction(kSignals[i], &previousActions[i], nullptr);
        replaced[i] = false;
    }
}

}  // namespace

RemoveOnInterrupt::RemoveOnInterrupt(const std::string& path) {
    if (path.empty() || path.size() >= PATH_MAX) return;
    for (int i = 0; i < kSlotCount; ++i) {
        int expected = kFree;
        if (!slots[i].state.compare_exchange_strong(expected, kBusy)) continue;
        std::memcpy(slots[i].path, path.c_str(), path.size() + 1);
        slot_ = i;
        break;
    }
    if (slot_ < 0) return;
    std::lock_guard lock(installMutex);
    if (armedCount++ == 0) installHandler();
    slots[slot_].state.store(kArmed);
}

RemoveOnInterrupt::~RemoveOnInterrupt() {
    if (slot_ < 0) return;
    std::lock_guard lock(installMutex);
    slots[slot_].state.store(kFree);
    if (--armedCount == 0) restoreHandler();
}

}  // namespace matfit

#endif
