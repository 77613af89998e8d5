#pragma once
// matfit-cli without argument parsing: load, fit and export one data file, printing the
// log lines the window would show (or one JSON object), so it can be tested in-process.
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

namespace matfit::cli {

enum ExitCode : int {
    kExitOk = 0,
    kExitUsage = 1,
    kExitLoadFailed = 2,
    kExitExtractionError = 3,
    kExitFitFailed = 4,
    kExitWriteFailed = 5,
};

struct CliOptions {
    std::string dataPath;                ///< OS file-name encoding
    std::int32_t startColumn = 1;        ///< 1-based, as the user types it
    std::optional<std::string> outDir;   ///< OS file-name encoding; empty: next to the data file
    bool json = false;
    bool quiet = false;                  ///< no engine diagnostics
    bool plots = false;                  ///< also save both charts as PNG (needs a QApplication)
};

/// Parses a whole decimal integer ("3", "-1", "+2"); empty for anything else.
std::optional<std::int32_t> parseStartColumn(const std::string& text);

/// Runs the command; `out` gets the log lines (UTF-8) or the JSON, `err` the engine
/// diagnostics and error messages. With `plots` a QApplication must exist.
int runCli(const CliOptions& options, std::ostream& out, std::ostream& err);

}  // namespace matfit::cli
