#include "engine/text/diagnostics.h"

#include <iostream>

#include "engine/text/control_escape.h"
#include <mutex>
#include <new>
#include <utility>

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

/// Where this thread's lines are kept instead of written; none: they are written.
thread_local DiagLines* keptLines = nullptr;

}  // namespace

KeptDiagLines::KeptDiagLines(DiagLines& lines) : previous_(std::exchange(keptLines, &lines)) {}

KeptDiagLines::~KeptDiagLines() { keptLines = previous_; }

void sayDiagLines(const DiagLines& lines) {
    std::lock_guard lock(sinkMutex());
    for (const auto& [channel, line] : lines) {
        try {
            writeDiagLine(currentSink(), channel, line);
        } catch (const std::bad_alloc&) {
        }
    }
}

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
    // A line that cannot be written (or kept) for want of memory is dropped: a
    // diagnostic must never end the program.
    try {
        if (keptLines) {
            keptLines->emplace_back(channel_, text_.str());
            return;
        }
        std::lock_guard lock(sinkMutex());
        writeDiagLine(currentSink(), channel_, text_.str());
    } catch (const std::bad_alloc&) {
    }
}

}  // namespace matfit
