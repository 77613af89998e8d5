#include "support/address_space_limit.h"

#include "engine/platform/sanitizers.h"

// AddressSanitizer's allocator takes its memory from address space it reserved at start,
// so a limit set afterwards never bites.
#if defined(__linux__) && !defined(MATFIT_ADDRESS_SANITIZER)
#include <sys/resource.h>
#include <unistd.h>

#include <fstream>
#endif

namespace matfit::test {

#if defined(__linux__) && !defined(MATFIT_ADDRESS_SANITIZER)

bool canLimitAddressSpace() { return true; }

bool limitAddressSpace(std::size_t headroom) {
    std::size_t pages = 0;
    if (!(std::ifstream("/proc/self/statm") >> pages)) return false;
    const std::size_t mapped = pages * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const rlimit limit{mapped + headroom, mapped + headroom};
    return setrlimit(RLIMIT_AS, &limit) == 0;
}

#else

bool canLimitAddressSpace() { return false; }

bool limitAddressSpace(std::size_t) { return false; }

#endif

}  // namespace matfit::test
