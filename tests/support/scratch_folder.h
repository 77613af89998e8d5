#pragma once
// Scratch files for tests: a fresh folder per test, and reading files back.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace matfit::test {

/// A fresh folder in the system's temporary folder, removed with everything in it (a
/// folder a test made read-only included).
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    /// The folder's path.
    std::string path() const;
    /// The path of `name` inside the folder (which need not exist).
    std::string file(std::string_view name) const;
    /// Writes `bytes` unchanged to `name` inside the folder and returns its path.
    std::string write(std::string_view name, std::string_view bytes) const;

private:
    std::filesystem::path dir_;
};

/// A file's bytes; empty when it cannot be read.
std::string readFile(const std::string& path);

/// Splits file text at CR LF; a last line without one is kept.
std::vector<std::string> crlfLines(const std::string& text);

}  // namespace matfit::test
