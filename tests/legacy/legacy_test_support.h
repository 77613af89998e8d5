#pragma once
// The legacy tool tests' log, which records what the user would see (the legacy tools
// log through their own interface, with a clear and event runs); scratch files and GBK
// text come from the shared test support.
#include <string>
#include <vector>

#include "legacy/legacy_log.h"
#include "support/gbk_text.h"
#include "support/scratch_folder.h"

namespace matfit::test {

/// Records the user's log; a clear empties it, as the window's log does.
struct CapturedLog {
    std::vector<std::string> lines;
    int clears = 0;
    int windowRuns = 0;

    LegacyLog sink(const std::string& decimalSeparator = ".") {
        LegacyLog log;
        log.line = [this](const std::string& line) { lines.push_back(line); };
        log.clear = [this] {
            lines.clear();
            ++clears;
        };
        log.processEvents = [this] { ++windowRuns; };
        log.decimalSeparator = decimalSeparator;
        return log;
    }
};

}  // namespace matfit::test
