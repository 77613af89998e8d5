#pragma once
// Reads a file in runs of whole lines, whatever the length of a line. A line ends at
// LF. Reads in blocks, so a 36 MB file costs one pass and a block-sized buffer, not a
// copy of the whole file.
#include <cstdio>
#include <string>
#include <string_view>

namespace matfit {

class LineReader {
public:
    /// Takes an open file; the caller closes it.
    explicit LineReader(std::FILE* file) : file_(file) {}

    /// The next run of whole lines, each with its line end (the last line of the file
    /// may have none); false at the end of the file. Runs are about a block long.
    bool nextLines(std::string_view& lines);

private:
    bool fill();

    std::FILE* file_;
    std::string buffer_;
    std::size_t start_ = 0;  ///< first unread byte of buffer_
    std::size_t blockSize_ = std::size_t{1} << 16;  ///< next read; doubles up to 1 MiB
    bool eof_ = false;
};

}  // namespace matfit
