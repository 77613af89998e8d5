#pragma once
// Helpers shared by the engine and CLI tests: captured diagnostics and scratch files.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/diagnostics.h"

namespace matfit::test {

/// Captures every diagnostic line while alive.
class DiagCapture {
public:
    DiagCapture();
    std::vector<std::string> output;
    std::vector<std::string> error;
    /// True when some error-channel line equals `line`.
    bool hasError(std::string_view line) const;

private:
    ScopedDiagSink sink_;
};

/// A fresh folder that is removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::string path(std::string_view name) const;
    /// Writes `bytes` to `name` inside the folder and returns its path.
    std::string write(std::string_view name, std::string_view bytes) const;

private:
    std::filesystem::path dir_;
};

std::string readFile(const std::string& path);

/// Splits file text at CR LF.
std::vector<std::string> crlfLines(const std::string& text);

}  // namespace matfit::test
