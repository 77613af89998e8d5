#pragma once
// The engine's developer diagnostics, captured instead of printed.
#include <string>
#include <string_view>
#include <vector>

#include "engine/text/diagnostics.h"

namespace matfit::test {

/// Captures every diagnostic line while alive.
class DiagCapture {
public:
    DiagCapture();
    std::vector<std::string> output;
    std::vector<std::string> error;
    /// True when some error-channel line equals `line`.
    bool hasError(std::string_view line) const;

private:
    ScopedDiagSink sink_;
};

}  // namespace matfit::test
