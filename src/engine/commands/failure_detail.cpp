#include "engine/commands/failure_detail.h"

#include <string_view>

namespace matfit {
namespace {

constexpr std::string_view kErrorTag = "[错误] ";
constexpr std::string_view kWarningTag = "[警告] ";

/// Keeps `line` without `tag` in `slot` when it is the first line with that tag.
void keepFirst(std::string& slot, const std::string& line, std::string_view tag) {
    if (slot.empty() && line.rfind(tag, 0) == 0) slot = line.substr(tag.size());
}

}  // namespace

FailureDetail::FailureDetail() : previous_(currentDiagSink()) {
    DiagSink listener;
    listener.write = [this](DiagChannel channel, const std::string& line) {
        // Called under the diagnostics lock, so lines from worker threads arrive one at a time.
        if (channel == DiagChannel::Error) {
            keepFirst(firstError_, line, kErrorTag);
            keepFirst(firstWarning_, line, kWarningTag);
        }
        writeDiagLine(previous_, channel, line);
    };
    listener.decodeFileText = previous_.decodeFileText;
    setDiagSink(std::move(listener));
}

FailureDetail::~FailureDetail() { setDiagSink(std::move(previous_)); }

std::string FailureDetail::text() const { return firstError_.empty() ? firstWarning_ : firstError_; }

std::string FailureDetail::reason(const std::string& summary) const {
    const std::string detail = text();
    return detail.empty() ? summary : summary + "：" + detail;
}

}  // namespace matfit
