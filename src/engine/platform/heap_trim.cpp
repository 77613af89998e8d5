#include "engine/platform/heap_trim.h"

#include <cstdlib>  // defines __GLIBC__ where the GNU C library is used

#include "engine/platform/sanitizers.h"

#if defined(__linux__) && defined(__GLIBC__) && !defined(MATFIT_SANITIZED)
#include <malloc.h>

namespace matfit {

void returnFreedHeapPages() { malloc_trim(0); }

}  // namespace matfit

#else

namespace matfit {

void returnFreedHeapPages() {}

}  // namespace matfit

#endif
