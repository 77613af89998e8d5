#include "support/scratch_folder.h"

#include <fstream>
#include <random>
#include <sstream>

namespace matfit::test {

ScratchFolder::ScratchFolder() {
    std::random_device random;
    dir_ = std::filesystem::temp_directory_path() / ("matfit-test-" + std::to_string(random()));
    std::filesystem::create_directories(dir_);
}

ScratchFolder::~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::permissions(dir_, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(dir_, ignored);
}

std::string ScratchFolder::path() const { return dir_.string(); }

std::string ScratchFolder::file(std::string_view name) const { return (dir_ / name).string(); }

std::string ScratchFolder::write(std::string_view name, std::string_view bytes) const {
    const std::string target = file(name);
    std::ofstream(target, std::ios::binary) << bytes;
    return target;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> crlfLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
        lines.push_back(text.substr(start, end - start));
    }
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

}  // namespace matfit::test
