#include "cli/cli_report.h"

#include "qt_support/qt_text.h"
#include "cli/cli_run.h"
#include "engine/text/control_escape.h"

namespace matfit::cli {
namespace {

DiagSink errorStreamSink(bool quiet, std::ostream& err) {
    DiagSink sink;
    sink.write = [&err, quiet](DiagChannel, const std::string& line) {
        if (!quiet) printLine(err, line);
    };
    sink.decodeFileText = qtTextCodec().fileTextToUtf8;
    return sink;
}

}  // namespace

void printLine(std::ostream& stream, std::string_view line) {
    stream << escapeControls(line, ControlEscape::Line) << std::endl;
}

void printLines(std::ostream& stream, std::string_view text) {
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        printLine(stream, text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
}

CliReport::CliReport(bool json, bool quiet, std::ostream& out, std::ostream& err)
    : json_(json), out_(out), err_(err), diagnostics_(errorStreamSink(quiet, err)) {}

void CliReport::print(const std::vector<std::string>& lines) const {
    if (json_) return;
    for (const std::string& line : lines) printLine(out_, line);
}

void CliReport::printJson(const std::string& json) const {
    if (json_) out_ << escapeControls(json, ControlEscape::Json) << std::endl;
}

void CliReport::error(std::string_view line) const { printLine(err_, line); }

int CliReport::finish(const CommandResult& result) const {
    if (!result.ok()) error(result.reason);
    return exitCode(result.outcome);
}

}  // namespace matfit::cli
