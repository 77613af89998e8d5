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

std::string outOfMemoryLine(std::string_view doing, std::size_t bytesNeeded, std::string_view consequence) {
    const std::string need = bytesNeeded > 0 ? "约需" + sizeText(bytesNeeded) : std::string{};
    return "内存不足：" + std::string(doing) + need + "，" + std::string(consequence);
}

}  // namespace matfit
