#include "engine/commands/out_of_memory.h"

#include <cstdio>

namespace matfit {
namespace {

std::string sizeText(std::size_t bytes) {
    constexpr double kMiB = 1024.0 * 1024.0;
    char text[32];
    const double mib = static_cast<double>(bytes) / kMiB;
    if (mib >= 1024.0) std::snprintf(text, sizeof text, "%.1f GB", mib / 1024.0);
    else std::snprintf(text, sizeof text, "%.0f MB", mib < 1.0 ? 1.0 : mib);
    return text;
}

}  // namespace

std::string outOfMemoryLine(const std::string& doing, std::size_t bytesNeeded, const std::string& consequence) {
    const std::string need = bytesNeeded > 0 ? "约需" + sizeText(bytesNeeded) : std::string{};
    return "内存不足：" + doing + need + "，" + consequence;
}

}  // namespace matfit
