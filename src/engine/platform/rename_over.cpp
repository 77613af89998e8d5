#include "engine/platform/rename_over.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <cstdio>
#endif

namespace matfit {

bool renameOver(const std::string& from, const std::string& to) {
#if defined(_WIN32)
    // Narrow paths are in the ANSI code page, as everywhere in the engine.
    return MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
#else
    return std::rename(from.c_str(), to.c_str()) == 0;  // POSIX rename replaces atomically
#endif
}

}  // namespace matfit
