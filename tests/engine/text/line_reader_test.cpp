// Reading a file in runs of whole lines, and looking at the start of a long line before
// the rest of it is read.
#include <cstdio>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/text/line_reader.h"
#include "support/scratch_folder.h"

namespace matfit {
namespace {

struct Closer {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

/// Every piece next() hands over, as "L:" (lines) or "P:" (part of a line) and its
/// length; skipping each part whose first byte is 's'.
std::vector<std::string> pieces(const std::string& content, std::size_t longLine) {
    test::ScratchFolder dir;
    std::unique_ptr<std::FILE, Closer> file(std::fopen(dir.write("f.txt", content).c_str(), "rb"));
    LineReader reader(file.get());
    reader.setLongLine(longLine);
    std::vector<std::string> seen;
    std::string_view text;
    for (LineReader::Piece piece; (piece = reader.next(text)) != LineReader::Piece::End;) {
        if (piece == LineReader::Piece::Lines) {
            seen.push_back("L:" + std::string(text.substr(0, 1)) + std::to_string(text.size()));
            continue;
        }
        seen.push_back("P:" + std::string(text.substr(0, 1)) + std::to_string(text.size()));
        if (text.front() == 's') reader.skipLine();
    }
    EXPECT_EQ(reader.bytesRead(), content.size());
    return seen;
}

TEST(LineReader, HandsOverTheStartOfALongLineAndCanSkipItsRest) {
    const std::size_t kLong = 1 << 20;
    const std::string keep(6 * kLong, 'k');
    const std::string skip(3 * kLong, 's');
    // Short lines come whole, never in part.
    EXPECT_EQ(pieces("a,1\nb,2\n", kLong), (std::vector<std::string>{"L:a8"}));
    // A line read on is handed over again when it has doubled, then whole with the lines after it.
    const std::vector<std::string> kept = pieces(keep + "\nz\n", kLong);
    ASSERT_GE(kept.size(), 3u);
    EXPECT_EQ(kept.front().substr(0, 3), "P:k");
    EXPECT_EQ(kept.back(), "L:k" + std::to_string(keep.size() + 3));
    // A skipped line is gone up to its line end; what follows comes as usual.
    EXPECT_EQ(pieces(skip + "\nz\n", kLong).back(), "L:z2");
    EXPECT_EQ(pieces(skip, kLong).size(), 1u);  // a last line without its end
    // Without a long-line length, lines come whole whatever their length.
    EXPECT_EQ(pieces(keep + "\n", 0), (std::vector<std::string>{"L:k" + std::to_string(keep.size() + 1)}));
}

}  // namespace
}  // namespace matfit
