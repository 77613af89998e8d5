#pragma once
// Developer diagnostics of the engine: one line per event. Information and debug
// lines ("[提示]", "[调试]") go to the output channel, errors and warnings
// ("[错误]", "[警告]") to the error channel. Everything passes through one
// process-wide sink that writes to std::cout / std::cerr (flushed per line, control
// characters escaped) until a front end or a test installs another one.
#include <functional>
#include <locale>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace matfit {

enum class DiagChannel { Output, Error };

struct DiagSink {
    /// Receives one finished line without its line end. Empty: the standard streams.
    std::function<void(DiagChannel, const std::string& line)> write;
    /// Turns text taken from a data file (GBK bytes) into the sink's text, e.g. UTF-8.
    /// Empty: the bytes are written unchanged.
    std::function<std::string(std::string_view fileText)> decodeFileText;
};

/// Installs a sink and returns the one it replaces.
DiagSink setDiagSink(DiagSink sink);

/// A copy of the installed sink.
DiagSink currentDiagSink();

/// Hands one finished line to `sink`, or to std::cout / std::cerr when it has no writer
/// (control characters escaped, as by escapeControls).
void writeDiagLine(const DiagSink& sink, DiagChannel channel, const std::string& line);

/// Installs a sink for the lifetime of this object (tests, front ends).
class ScopedDiagSink {
public:
    explicit ScopedDiagSink(DiagSink sink) : previous_(setDiagSink(std::move(sink))) {}
    ~ScopedDiagSink() { setDiagSink(std::move(previous_)); }
    ScopedDiagSink(const ScopedDiagSink&) = delete;
    ScopedDiagSink& operator=(const ScopedDiagSink&) = delete;

private:
    DiagSink previous_;
};

/// Lines kept back from the sink, each with its channel, in the order they were written.
using DiagLines = std::vector<std::pair<DiagChannel, std::string>>;

/// Keeps the lines this thread writes while it lives in `lines` instead of handing them
/// to the sink, so that work done side by side on several threads can say its lines
/// afterwards in a fixed order (sayDiagLines), as doing it in turn would have said them.
class KeptDiagLines {
public:
    explicit KeptDiagLines(DiagLines& lines);
    ~KeptDiagLines();
    KeptDiagLines(const KeptDiagLines&) = delete;
    KeptDiagLines& operator=(const KeptDiagLines&) = delete;

private:
    DiagLines* previous_;
};

/// Hands kept lines to the installed sink, in order.
void sayDiagLines(const DiagLines& lines);

/// Marks text that came from a data file (column names), so the sink can decode it.
struct FileText {
    std::string_view bytes;
};

/// Collects one line with stream insertion (classic locale, default double format:
/// six significant digits) and hands it to the sink when destroyed.
class DiagLine {
public:
    explicit DiagLine(DiagChannel channel);
    ~DiagLine();
    DiagLine(const DiagLine&) = delete;
    DiagLine& operator=(const DiagLine&) = delete;

    template <class T>
    DiagLine& operator<<(const T& value) {
        text_ << value;
        return *this;
    }
    DiagLine& operator<<(FileText text);

private:
    DiagChannel channel_;
    std::ostringstream text_;
};

inline DiagLine diagOut() { return DiagLine(DiagChannel::Output); }
inline DiagLine diagErr() { return DiagLine(DiagChannel::Error); }

}  // namespace matfit
