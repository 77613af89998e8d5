#pragma once
// Reads a file in runs of whole lines, whatever the length of a line. A line ends at
// LF. Reads in blocks, so a 36 MB file costs one pass and a block-sized buffer, not a
// copy of the whole file.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace matfit {

class LineReader {
public:
    /// What next() handed over.
    enum class Piece {
        End,         ///< the end of the file: nothing
        Lines,       ///< a run of whole lines
        PartOfLine,  ///< the start of one long line whose end has not been read yet
    };

    /// Takes an open file; the caller closes it.
    explicit LineReader(std::FILE* file) : file_(file) {}

    /// The next run of whole lines, each with its line end (the last line of the file
    /// may have none); false at the end of the file. Runs are about a block long.
    bool nextLines(std::string_view& lines);

    /// Like nextLines, but a line that is still without its end after `longLine` bytes
    /// (see setLongLine) is handed over as it stands, as PartOfLine: the caller can look
    /// at its start and drop the rest with skipLine(). Calling next() again goes on
    /// reading it; it is handed over again each time it has doubled, and whole (in a
    /// run of Lines) once its end has been read.
    Piece next(std::string_view& text);

    /// Drops the rest of the line that next() handed over in part, up to and including
    /// its line end, reading it block by block without keeping it.
    void skipLine();

    /// The length from which next() hands over a line in part; 0 (the default): never.
    void setLongLine(std::size_t bytes) { longLine_ = partLimit_ = bytes; }

    /// Bytes read from the file so far.
    std::uint64_t bytesRead() const { return bytesRead_; }

private:
    bool fill();

    std::FILE* file_;
    std::string buffer_;
    std::size_t start_ = 0;  ///< first unread byte of buffer_
    std::size_t blockSize_ = std::size_t{1} << 16;  ///< next read; doubles up to 1 MiB
    bool eof_ = false;
    std::size_t longLine_ = 0;   ///< as set by setLongLine
    std::size_t partLimit_ = 0;  ///< the current line's length that next() waits for
    std::uint64_t bytesRead_ = 0;
};

}  // namespace matfit
