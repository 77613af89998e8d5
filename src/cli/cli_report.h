#pragma once
// How matfit-cli reports a command: developer diagnostics on standard error unless
// quiet, the command's log lines on standard output unless a JSON object goes there
// instead, and a failure's reason always on standard error. Whatever it prints is
// printable: control characters from column names and paths arrive escaped.
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/commands/command_result.h"
#include "engine/text/diagnostics.h"

namespace matfit::cli {

/// Writes `line` and a line end, its control characters escaped (escapeControls).
void printLine(std::ostream& stream, std::string_view line);

/// Writes text of several lines, such as a usage message, each as printLine would.
void printLines(std::ostream& stream, std::string_view text);

class CliReport {
public:
    CliReport(bool json, bool quiet, std::ostream& out, std::ostream& err);

    /// The log lines, unless in JSON mode.
    void print(const std::vector<std::string>& lines) const;
    /// A JSON object already written as text, in JSON mode; DEL and C1 controls, which
    /// JSON writers leave as they are, escaped as JSON escapes.
    void printJson(const std::string& json) const;
    /// One line on standard error, always.
    void error(std::string_view line) const;
    /// Says why `result` failed, if it did, and gives its exit code.
    int finish(const CommandResult& result) const;

private:
    bool json_;
    std::ostream& out_;
    std::ostream& err_;
    ScopedDiagSink diagnostics_;
};

}  // namespace matfit::cli
