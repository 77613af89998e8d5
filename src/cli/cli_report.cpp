#include "cli/cli_report.h"

#include "app/qt_text.h"
#include "cli/cli_run.h"

namespace matfit::cli {
namespace {

DiagSink errorStreamSink(bool quiet, std::ostream& err) {
    DiagSink sink;
    sink.write = [&err, quiet](DiagChannel, const std::string& line) {
        if (!quiet) err << line << std::endl;
    };
    sink.decodeFileText = qtTextCodec().fileTextToUtf8;
    return sink;
}

}  // namespace

CliReport::CliReport(bool json, bool quiet, std::ostream& out, std::ostream& err)
    : json_(json), out_(out), err_(err), diagnostics_(errorStreamSink(quiet, err)) {}

void CliReport::print(const std::vector<std::string>& lines) const {
    if (json_) return;
    for (const std::string& line : lines) out_ << line << std::endl;
}

int CliReport::finish(const CommandResult& result) const {
    if (!result.ok()) err_ << result.reason << std::endl;
    return exitCode(result.outcome);
}

}  // namespace matfit::cli
