#pragma once
// How matfit-cli reports a command: developer diagnostics on standard error unless
// quiet, the command's log lines on standard output unless a JSON object goes there
// instead, and a failure's reason always on standard error.
#include <ostream>
#include <string>
#include <vector>

#include "engine/commands/command_result.h"
#include "engine/diagnostics.h"

namespace matfit::cli {

class CliReport {
public:
    CliReport(bool json, bool quiet, std::ostream& out, std::ostream& err);

    /// The log lines, unless in JSON mode.
    void print(const std::vector<std::string>& lines) const;
    /// Says why `result` failed, if it did, and gives its exit code.
    int finish(const CommandResult& result) const;

private:
    bool json_;
    std::ostream& out_;
    std::ostream& err_;
    ScopedDiagSink diagnostics_;
};

}  // namespace matfit::cli
