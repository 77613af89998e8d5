#pragma once
// MATFIT_VECTOR_CLONES compiles a hot loop twice on x86-64 Linux: for the baseline
// instruction set and for AVX2, picked at load time by the processor. Both versions do
// the same IEEE operations in the same order (no fused multiply-add), so results are
// identical; AVX2 only does more of them at once. Elsewhere, and under the sanitizers,
// the baseline version alone is built.
#include "engine/platform/sanitizers.h"

#if defined(__x86_64__) && defined(__linux__) && defined(__GNUC__) && !defined(MATFIT_SANITIZED)
#define MATFIT_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define MATFIT_VECTOR_CLONES
#endif
