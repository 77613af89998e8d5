#include "engine/text/diagnostics.h"

#include <iostream>

#include "engine/text/control_escape.h"
#include <mutex>
#include <new>

namespace matfit {
namespace {

std::mutex& sinkMutex() {
    static std::mutex m;
    return m;
}

DiagSink& currentSink() {
    static DiagSink sink;
    return sink;
}

}  // namespace

DiagSink setDiagSink(DiagSink sink) {
    std::lock_guard lock(sinkMutex());
    std::swap(currentSink(), sink);
    return sink;
}

DiagSink currentDiagSink() {
    std::lock_guard lock(sinkMutex());
    return currentSink();
}

void writeDiagLine(const DiagSink& sink, DiagChannel channel, const std::string& line) {
    if (sink.write) {
        sink.write(channel, line);
        return;
    }
    std::ostream& stream = channel == DiagChannel::Output ? std::cout : std::cerr;
    // Column names and paths in the line reach a terminal as text, never as commands.
    stream << escapeControls(line, ControlEscape::Line) << std::endl;
}

DiagLine::DiagLine(DiagChannel channel) : channel_(channel) { text_.imbue(std::locale::classic()); }

DiagLine& DiagLine::operator<<(FileText text) {
    std::lock_guard lock(sinkMutex());
    const auto& decode = currentSink().decodeFileText;
    if (decode) {
        text_ << decode(text.bytes);
    } else {
        text_ << text.bytes;
    }
    return *this;
}

DiagLine::~DiagLine() {
    std::lock_guard lock(sinkMutex());
    // A line that cannot be written for want of memory is dropped: a diagnostic must
    // never end the program.
    try {
        writeDiagLine(currentSink(), channel_, text_.str());
    } catch (const std::bad_alloc&) {
    }
}

}  // namespace matfit
