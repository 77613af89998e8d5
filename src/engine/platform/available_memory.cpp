#include "engine/platform/available_memory.h"

#include <algorithm>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>

#if defined(_WIN32)
#include <windows.h>
#elif defined(__linux__)
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace matfit {

#if defined(_WIN32)

std::optional<std::size_t> availableMemory() {
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    if (!GlobalMemoryStatusEx(&status)) return std::nullopt;
    return static_cast<std::size_t>(std::min(status.ullAvailPhys + status.ullAvailPageFile, status.ullAvailVirtual));
}

#elif defined(__linux__)

namespace {

/// MemAvailable of /proc/meminfo in bytes: free memory plus what the kernel can reclaim.
std::optional<std::size_t> systemAvailable() {
    std::ifstream meminfo("/proc/meminfo");
    std::string key;
    std::size_t kib = 0;
    std::string unit;
    while (meminfo >> key >> kib >> unit) {
        if (key == "MemAvailable:") return kib * 1024;
    }
    return std::nullopt;
}

/// What RLIMIT_AS (ulimit -v) leaves of the address space; empty without a limit.
std::optional<std::size_t> addressSpaceLeft() {
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return std::nullopt;
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0;
    if (!(statm >> pages)) return std::nullopt;
    const std::size_t used = pages * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    return limit.rlim_cur > used ? static_cast<std::size_t>(limit.rlim_cur) - used : 0;
}

}  // namespace

std::optional<std::size_t> availableMemory() {
    const std::optional<std::size_t> system = systemAvailable();
    const std::optional<std::size_t> addressSpace = addressSpaceLeft();
    if (system && addressSpace) return std::min(*system, *addressSpace);
    return system ? system : addressSpace;
}

#else

std::optional<std::size_t> availableMemory() { return std::nullopt; }

#endif

#if defined(__linux__)

bool addressSpaceIsLimited() {
    rlimit limit{};
    return getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY;
}

#else

bool addressSpaceIsLimited() { return false; }

#endif

}  // namespace matfit
