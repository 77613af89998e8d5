#include "engine/line_reader.h"

#include <algorithm>

namespace matfit {
namespace {

// Blocks grow from small (a header, a small file) to large (a big data set).
constexpr std::size_t kMaxBlockSize = 1 << 20;

}  // namespace

bool LineReader::fill() {
    if (eof_) return false;
    // Keep the unread tail and append the next block after it.
    buffer_.erase(0, start_);
    start_ = 0;
    const std::size_t kept = buffer_.size();
    const std::size_t block = blockSize_;
    blockSize_ = std::min(2 * blockSize_, kMaxBlockSize);
    buffer_.resize(kept + block);
    const std::size_t got = std::fread(buffer_.data() + kept, 1, block, file_);
    buffer_.resize(kept + got);
    if (got < block) eof_ = true;
    return got > 0;
}

bool LineReader::nextLines(std::string_view& lines) {
    std::size_t searchFrom = start_;
    for (;;) {
        const std::size_t lastLf = buffer_.rfind('\n');
        if (lastLf != std::string::npos && lastLf >= searchFrom) {
            lines = std::string_view(buffer_).substr(start_, lastLf + 1 - start_);
            start_ = lastLf + 1;
            return true;
        }
        const std::size_t unread = buffer_.size() - start_;
        if (!fill()) {
            if (unread == 0) return false;
            lines = std::string_view(buffer_).substr(start_);
            start_ = buffer_.size();
            return true;
        }
        searchFrom = unread;
    }
}

}  // namespace matfit
