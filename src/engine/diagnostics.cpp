/*
 * Gathers each diagnostic line in its own buffer and delivers it whole on destruction, to the
 * installed sink or else a standard stream, under one mutex.
 */
#include "engine/diagnostics.h"

#include <iostream>
#include <mutex>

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
    // The swap leaves the previous sink in the parameter, ready to return.
    std::swap(currentSink(), sink);
    return sink;
}

// The classic locale keeps 1234.5 as "1234.5" whatever the global locale.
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
    // Held while write runs, so lines never interleave; write must not finish another DiagLine, as
    // the mutex is not recursive.
    std::lock_guard lock(sinkMutex());
    const auto& write = currentSink().write;
    if (write) {
        write(channel_, text_.str());
        return;
    }
    std::ostream& stream = channel_ == DiagChannel::Output ? std::cout : std::cerr;
    stream << text_.str() << std::endl;
}

}  // namespace matfit
