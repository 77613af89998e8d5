#pragma once
// Helpers of the legacy tool tests: a log that records what the user would see, GBK
// text through the real codec, and scratch files.
#include <QByteArray>
#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "legacy/legacy_log.h"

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

inline std::string toGbk(std::string_view utf8) {
    QStringEncoder encoder("GBK");
    const QByteArray bytes = encoder(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
    return bytes.toStdString();
}

inline std::string fromGbk(std::string_view gbk) {
    QStringDecoder decoder("GBK");
    const QString text = decoder(QByteArrayView(gbk.data(), static_cast<qsizetype>(gbk.size())));
    return text.toUtf8().toStdString();
}

/// A fresh folder, removed with its contents.
class ScratchFolder {
public:
    std::string path() const { return QFile::encodeName(dir_.path()).toStdString(); }
    std::string file(std::string_view name) const { return path() + "/" + std::string(name); }
    /// Writes `bytes` unchanged to `name` and returns the file's path.
    std::string write(std::string_view name, std::string_view bytes) const {
        std::ofstream out(std::filesystem::path(file(name)), std::ios::binary);
        out << bytes;
        return file(name);
    }

private:
    QTemporaryDir dir_;
};

inline std::string readBytes(const std::string& path) {
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace matfit::test
