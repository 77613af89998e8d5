#include "support/address_space_limit.h"

#include "engine/platform/sanitizers.h"

// AddressSanitizer's allocator takes its memory from address space it reserved at start,
// so a limit set afterwards never bites; ThreadSanitizer's ends the process when an
// allocation fails instead of letting the program report it.
#if defined(__linux__) && !defined(MATFIT_SANITIZED)
#define MATFIT_CAN_LIMIT_ADDRESS_SPACE
#include <sys/resource.h>
#include <unistd.h>

#include <fstream>
#endif

namespace matfit::test {

#if defined(MATFIT_CAN_LIMIT_ADDRESS_SPACE)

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
