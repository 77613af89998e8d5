#include "engine/text/line_reader.h"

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
    bytesRead_ += got;
    if (got < block) eof_ = true;
    return got > 0;
}

bool LineReader::nextLines(std::string_view& lines) {
    const std::size_t longLine = longLine_;
    longLine_ = partLimit_ = 0;
    const Piece piece = next(lines);
    longLine_ = partLimit_ = longLine;
    return piece != Piece::End;
}

LineReader::Piece LineReader::next(std::string_view& text) {
    std::size_t searchFrom = start_;
    for (;;) {
        // Only the bytes not searched before: a long line costs one pass, not one per block.
        const std::size_t lastLf = std::string_view(buffer_).substr(searchFrom).rfind('\n');
        if (lastLf != std::string_view::npos) {
            const std::size_t end = searchFrom + lastLf + 1;
            text = std::string_view(buffer_).substr(start_, end - start_);
            start_ = end;
            partLimit_ = longLine_;
            return Piece::Lines;
        }
        const std::size_t unread = buffer_.size() - start_;
        if (partLimit_ > 0 && unread >= partLimit_) {
            text = std::string_view(buffer_).substr(start_);
            partLimit_ = 2 * unread;
            return Piece::PartOfLine;
        }
        if (!fill()) {
            if (unread == 0) return Piece::End;
            text = std::string_view(buffer_).substr(start_);
            start_ = buffer_.size();
            partLimit_ = longLine_;
            return Piece::Lines;
        }
        searchFrom = unread;
    }
}

void LineReader::skipLine() {
    for (;;) {
        const std::size_t lf = buffer_.find('\n', start_);
        if (lf != std::string::npos) {
            start_ = lf + 1;
            break;
        }
        start_ = buffer_.size();  // none of it is kept
        if (!fill()) break;
    }
    partLimit_ = longLine_;
}

}  // namespace matfit
