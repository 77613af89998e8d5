#pragma once
// How much more memory this process can expect to get: what the system has available,
// within the process's own address-space limit. Lets a command refuse work it cannot
// finish before it starts allocating.
#include <cstddef>
#include <optional>

namespace matfit {

/// Bytes the process may still allocate; empty where the system does not say.
std::optional<std::size_t> availableMemory();

/// True when the process runs under an address-space limit (ulimit -v).
bool addressSpaceIsLimited();

}  // namespace matfit
