// Reading a data file into a DataSet.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/data/data_set.h"
#include "engine/numerics/deviation_floor.h"
#include "engine/text/diagnostics.h"
#include "engine/text/file_encoding.h"
#include "engine/text/gbk_text.h"
#include "engine/text/line_reader.h"
#include "engine/text/number_parse.h"
#include "engine/numerics/parallel.h"
#include "engine/platform/available_memory.h"
#include "engine/platform/large_pages.h"
#include "engine/platform/regular_file.h"
#include "engine/text/text_lines.h"

namespace matfit {
namespace {

/// How the diagnostics name a file that is not a regular one.
const char* kindText(FileKind kind) {
    switch (kind) {
        case FileKind::Directory: return "文件夹";
        case FileKind::CharacterDevice: return "字符设备";
        case FileKind::BlockDevice: return "块设备";
        case FileKind::Pipe: return "管道";
        case FileKind::Socket: return "套接字";
        case FileKind::Regular:
        case FileKind::Unopenable:
        case FileKind::Other: break;
    }
    return "特殊文件";
}

}  // namespace

LoadStatus openDataFile(const std::string& path, OpenedFile& opened) {
    opened = openRegularFile(path);
    if (opened.kind == FileKind::Unopenable) {
        diagErr() << "[错误] 无法打开CSV文件解析表头：" << path;
        return LoadStatus::Unreadable;
    }
    if (opened.kind != FileKind::Regular) {
        diagErr() << "[错误] 不是普通文件（" << kindText(opened.kind) << "），无法作为CSV文件读取：" << path;
        return LoadStatus::NotAFile;
    }
    return LoadStatus::Loaded;
}

LoadStatus refuseNul(const std::string& path) {
    diagErr() << "[错误] CSV表头含有空字节（NUL），不是文本：" << path;
    return LoadStatus::NotText;
}

namespace {

/// Calls `onField` for every non-empty piece of `line` between separators; a run of
/// separators counts as one. Stops early when `onField` returns false.
template <class IsSeparator, class OnField>
void forEachField(std::string_view line, IsSeparator isSeparator, OnField onField) {
    std::size_t pos = 0;
    while (pos < line.size()) {
        while (pos < line.size() && isSeparator(line[pos])) ++pos;
        const std::size_t start = pos;
        while (pos < line.size() && !isSeparator(line[pos])) ++pos;
        if (pos > start && !onField(line.substr(start, pos - start))) return;
    }
}

/// The leading numbers of a data line, up to the first field that is not a number, and
/// at most `limit` + 1 of them: one past the limit tells that a row is too long. Fields
/// are the non-empty pieces between commas, as forEachField gives them. True when it
/// stopped at a field that is not a number (or past the limit), false when it read the
/// line to its end.
bool readRowValues(std::string_view line, std::size_t limit, std::vector<double>& values) {
    std::size_t pos = 0;
    while (pos < line.size()) {
        if (values.size() > limit) return true;
        while (pos < line.size() && line[pos] == ',') ++pos;
        if (pos == line.size()) return false;
        // The usual field is a short decimal number running up to the next comma: read
        // it in place. Anything else is cut out as a field and read in full.
        const std::string_view rest = line.substr(pos);
        const auto number = parseShortDecimal(rest);
        if (number && (number->length == rest.size() || rest[number->length] == ',')) {
            values.push_back(number->value);
            pos += number->length;
            continue;
        }
        const std::size_t end = std::min(line.find(',', pos), line.size());
        const auto field = parseLeadingNumber(line.substr(pos, end - pos));
        if (!field) return true;
        values.push_back(field->value);
        pos = end;
    }
    return values.size() > limit;
}

constexpr std::size_t kNoLine = static_cast<std::size_t>(-1);

bool allFinite(const std::vector<double>& values) {
    return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

/// Samples of a run of data lines, one after another in flat buffers that are reused
/// from run to run: no allocation per row while parsing.
struct ParsedRows {
    std::vector<double> values;     ///< every sample's feature values
    std::vector<std::size_t> ends;  ///< end of each sample's values in `values`
    std::vector<double> targets;
    std::size_t lineCount = 0;      ///< lines in the run, sample lines or not
    /// (sample, 0-based line in the run) where a run of consecutive sample lines starts.
    std::vector<std::pair<std::size_t, std::size_t>> lineRuns;
    std::size_t widest = 0;         ///< most numbers in one sample, the property included
    bool allFinite = true;          ///< no sample holds a NaN or an infinity
    /// 0-based line in the run of the first row with too many numbers, where parsing
    /// stopped; kNoLine when there is none.
    std::size_t tooLong = kNoLine;

    std::size_t size() const { return ends.size(); }
    std::size_t begin(std::size_t row) const { return row == 0 ? 0 : ends[row - 1]; }
};

/// Samples of a run of data lines: rows with at least two leading numbers, each of at
/// most `limit` numbers; a longer row ends the run.
void parseDataLines(std::string_view lines, std::size_t limit, ParsedRows& out) {
    out.values.clear();
    out.ends.clear();
    out.targets.clear();
    out.lineCount = 0;
    out.lineRuns.clear();
    out.widest = 0;
    out.allFinite = true;
    out.tooLong = kNoLine;
    std::vector<double> values;
    bool runBroken = true;
    while (!lines.empty()) {
        const std::string_view line = takeLine(lines);
        const std::size_t lineIndex = out.lineCount++;
        values.clear();
        readRowValues(line, limit, values);
        if (values.size() > limit) {
            out.tooLong = lineIndex;
            return;
        }
        if (values.size() < 2) {
            runBroken = true;
            continue;
        }
        if (runBroken) out.lineRuns.emplace_back(out.ends.size(), lineIndex);
        runBroken = false;
        out.widest = std::max(out.widest, values.size());
        out.allFinite = out.allFinite && allFinite(values);
        out.targets.push_back(values.back());
        out.values.insert(out.values.end(), values.begin(), values.end() - 1);
        out.ends.push_back(out.values.size());
    }
}

/// Splits a run of whole lines into about `parts` pieces that end at line ends.
std::vector<std::string_view> splitAtLineEnds(std::string_view lines, std::size_t parts) {
    std::vector<std::string_view> pieces;
    while (!lines.empty()) {
        std::size_t cut = parts > pieces.size() + 1 ? lines.size() / (parts - pieces.size()) : lines.size();
        cut = lines.find('\n', cut == 0 ? 0 : cut - 1);
        cut = cut == std::string_view::npos ? lines.size() : cut + 1;
        pieces.push_back(lines.substr(0, cut));
        lines.remove_prefix(cut);
    }
    return pieces;
}

// Wide data list the diagnostics of this many columns, then one line for the rest.
constexpr std::size_t kListedColumns = 40;

/// What stands for the columns left unlisted.
std::string unlistedColumns(std::size_t count) { return "……另有" + std::to_string(count) + "个特征（略）"; }

/// The names from the first line (without its line end; `terminated` when it had one).
LoadStatus parseHeaderLine(std::string_view firstLine, bool terminated, const DataFileReading& how, DataSet& out) {
    std::vector<std::string>& featureNames = out.featureNames;
    std::string& propertyName = out.propertyName;
    if (how.hasHeader) {
        std::vector<std::string> pieces;
        forEachField(
            firstLine, [](char c) { return c == ',' || c == '\r' || c == '\n'; },
            [&pieces](std::string_view piece) {
                pieces.emplace_back(trimSpacesAndTabs(piece));
                return true;
            });
        if (pieces.size() < 2) {
            diagErr() << "[错误] CSV表头列数不足（至少2列）：" << pieces.size();
            return LoadStatus::TooFewColumns;
        }
        // The separators and blanks are ASCII, so the names split alike in either encoding;
        // an ASCII name is the same in both.
        out.encoding = encodingOf(firstLine, out.hadBom);
        if (out.encoding == FileEncoding::Utf8 && how.utf8ToFileText) {
            for (std::string& piece : pieces) {
                if (isAscii(piece)) continue;
                GbkText gbk = how.utf8ToFileText(piece);
                if (!gbk.complete) out.unencodableNames.push_back(piece);
                piece = std::move(gbk.bytes);
            }
        }
        propertyName = std::move(pieces.back());
        pieces.pop_back();
        featureNames = std::move(pieces);

        diagOut() << "[提示] 解析CSV表头完成：";
        {
            DiagLine names(DiagChannel::Output);
            names << "  特征名：";
            const std::size_t listed = std::min(featureNames.size(), kListedColumns);
            for (std::size_t j = 0; j < listed; ++j) names << FileText{featureNames[j]} << " ";
            if (featureNames.size() > listed) names << unlistedColumns(featureNames.size() - listed);
        }
        diagOut() << "  性质名：" << FileText{propertyName};
        return LoadStatus::Loaded;
    }

    // Without a header the first line is data; its fields (the line end counts as part
    // of the last one) only give the number of generated names.
    std::size_t fieldCount = 0;
    forEachField(
        firstLine, [](char c) { return c == ','; },
        [&fieldCount](std::string_view) {
            ++fieldCount;
            return true;
        });
    if (terminated && (firstLine.empty() || firstLine.back() == ',')) ++fieldCount;  // the line end alone
    for (std::size_t i = 1; i < fieldCount; ++i) {
        featureNames.push_back(std::string(gbk::kGeneratedFeatureName) + std::to_string(i));
    }
    propertyName = gbk::kGeneratedPropertyName;
    diagOut() << "[提示] CSV无表头，自动生成名称：特征数=" << featureNames.size() << "，性质名=" << FileText{propertyName};
    return LoadStatus::Loaded;
}

/// The first line of a run of lines, without its line end.
std::string_view firstLineOf(std::string_view lines, bool& terminated) {
    const std::size_t lf = lines.find('\n');
    terminated = lf != std::string_view::npos;
    std::string_view line = lines.substr(0, lf);
    if (terminated && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
}

/// Reads the file's first line, however long, from the start of `reader` (set to hand
/// long lines over in part) and takes the names from it; a NUL in a header refuses it
/// as soon as it is seen. On success `lines` is the run of whole lines that starts with it.
LoadStatus readFirstLine(LineReader& reader, const std::string& path, const DataFileReading& how,
                         std::string_view& lines, DataSet& out) {
    const bool hasHeader = how.hasHeader;
    LineReader::Piece piece;
    while ((piece = reader.next(lines)) == LineReader::Piece::PartOfLine) {
        if (hasHeader && lines.find('\0') != std::string_view::npos) return refuseNul(path);
    }
    if (piece == LineReader::Piece::End) {
        diagErr() << "[错误] CSV文件为空：" << path;
        return LoadStatus::Empty;
    }
    const BomStripped stripped = stripUtf8Bom(lines);
    lines = stripped.text;
    out.hadBom = stripped.hadBom;
    bool terminated = false;
    const std::string_view firstLine = firstLineOf(lines, terminated);
    if (hasHeader && firstLine.find('\0') != std::string_view::npos) return refuseNul(path);
    return parseHeaderLine(firstLine, terminated, how, out);
}

// A line still without its end after this many bytes is looked at before the rest is
// read: a row far longer than its header is refused early, and the rest of a row
// whose numbers have ended is skipped rather than held.
constexpr std::size_t kLongLine = std::size_t{1} << 20;
// Reading a number costs some dozen operations a byte of its text (in parallelFor's
// estimate of the work): a run of lines is worth every core.
constexpr std::size_t kParseWorkPerByte = 16;
// How often reading reports its progress.
constexpr std::uint64_t kProgressEvery = std::uint64_t{4} << 20;

/// Reads the rows of a data file after its first line into `out`.
class RowReader {
public:
    RowReader(const std::string& path, const DataFileReading& how, std::uint64_t fileSize, DataSet& out)
        : path_(path), how_(how), fileSize_(fileSize), out_(out), limit_(maxRowValues(out.headerColumns())),
          parsed_(workerCount()) {}

    /// Reads `lines` (whole lines, after the first `linesRead` of the file) and the rest
    /// of `reader`.
    LoadStatus read(LineReader& reader, std::string_view lines, std::size_t linesRead, std::size_t dataBytesBefore) {
        linesRead_ = linesRead;
        dataStart_ = dataBytesBefore;
        for (;;) {
            if (!lines.empty()) {
                if (const LoadStatus status = readLines(lines); status != LoadStatus::Loaded) return status;
                dataBytesSeen_ += lines.size();
                if (bytesNeeded_ == 0 && !out_.targets.empty()) {
                    if (const LoadStatus status = estimateMemory(); status != LoadStatus::Loaded) return status;
                }
            }
            if (!keepGoing(reader)) return LoadStatus::Cancelled;
            const LineReader::Piece piece = reader.next(lines);
            if (piece == LineReader::Piece::End) return LoadStatus::Loaded;
            if (piece == LineReader::Piece::PartOfLine) {
                if (const LoadStatus status = readLongLineStart(reader, lines); status != LoadStatus::Loaded) return status;
                lines = {};
            }
        }
    }

private:
    /// A run of whole lines, parsed in pieces on all cores; the pieces are appended in
    /// file order, so the result does not depend on the number of threads.
    LoadStatus readLines(std::string_view lines) {
        const std::vector<std::string_view> pieces = splitAtLineEnds(lines, parsed_.size());
        reserveParsedRows(pieces);
        parallelFor(pieces.size(), lines.size() * kParseWorkPerByte,
                    [&](std::size_t i) { parseDataLines(pieces[i], limit_, parsed_[i]); });
        std::size_t rowCount = out_.rows.size();
        std::vector<std::size_t> firstRow(pieces.size());
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            if (parsed_[i].tooLong != kNoLine) return tooLong(linesRead_ + parsed_[i].tooLong + 1);
            firstRow[i] = rowCount;
            rowCount += parsed_[i].size();
            out_.widestRow = std::max(out_.widestRow, parsed_[i].widest);
            out_.allValuesFinite = out_.allValuesFinite && parsed_[i].allFinite;
            valuesSeen_ += parsed_[i].values.size();
            out_.targets.insert(out_.targets.end(), parsed_[i].targets.begin(), parsed_[i].targets.end());
            for (const auto& [sample, line] : parsed_[i].lineRuns) out_.lines.add(firstRow[i] + sample, linesRead_ + line + 1);
            linesRead_ += parsed_[i].lineCount;
        }
        // The rows are made here, on the thread that reads, never on the parallelFor
        // helpers: the data set lies in one heap (in matfit-cli the main thread's, which
        // is backed with large pages). Copying each row as it is taken costs less than
        // handing the copies to threads started for them.
        Matrix& rows = out_.rows;
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            const ParsedRows& piece = parsed_[i];
            for (std::size_t r = 0; r < piece.size(); ++r)
                rows.emplace_back(piece.values.begin() + piece.begin(r), piece.values.begin() + piece.ends[r]);
        }
        return LoadStatus::Loaded;
    }

    /// Sizes the pieces' buffers for their text from the numbers per byte read so far, on
    /// this thread: in the heap the rows are taken from and given back to, where the
    /// memory serves the fit later, rather than in each parsing thread's own heap. The
    /// first run, with nothing read yet, leaves them to grow as they are filled.
    void reserveParsedRows(const std::vector<std::string_view>& pieces) {
        if (dataBytesSeen_ == 0 || out_.rows.empty()) return;
        const double valuesPerByte = static_cast<double>(valuesSeen_) / static_cast<double>(dataBytesSeen_);
        const double rowsPerByte = static_cast<double>(out_.rows.size()) / static_cast<double>(dataBytesSeen_);
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            // A little more than expected, so that a piece somewhat denser than the
            // file so far still fits.
            const auto bytes = static_cast<double>(pieces[i].size()) * 1.125;
            parsed_[i].values.reserve(static_cast<std::size_t>(bytes * valuesPerByte) + 1);
            parsed_[i].ends.reserve(static_cast<std::size_t>(bytes * rowsPerByte) + 1);
            parsed_[i].targets.reserve(static_cast<std::size_t>(bytes * rowsPerByte) + 1);
        }
    }

    /// The start of a line longer than kLongLine: refused when it already holds too many
    /// numbers, taken as a row and skipped when its numbers have ended, else read on.
    LoadStatus readLongLineStart(LineReader& reader, std::string_view start) {
        // Only the fields a comma has ended are whole.
        const std::size_t lastComma = start.rfind(',');
        const std::string_view whole = lastComma == std::string_view::npos ? std::string_view() : start.substr(0, lastComma + 1);
        std::vector<double> values;
        const bool ended = readRowValues(whole, limit_, values);
        if (values.size() > limit_) return tooLong(linesRead_ + 1);
        if (!ended) return LoadStatus::Loaded;
        if (values.size() >= 2) {
            out_.lines.add(out_.rows.size(), linesRead_ + 1);
            out_.widestRow = std::max(out_.widestRow, values.size());
            out_.allValuesFinite = out_.allValuesFinite && allFinite(values);
            out_.targets.push_back(values.back());
            values.pop_back();
            out_.rows.push_back(std::move(values));
        }
        reader.skipLine();
        ++linesRead_;
        return LoadStatus::Loaded;
    }

    LoadStatus tooLong(std::size_t line) const {
        diagErr() << "[错误] CSV文件第" << line << "行的数值多于" << limit_ << "个（表头只有" << out_.headerColumns()
                  << "列）：" << path_;
        return LoadStatus::RowTooLong;
    }

    /// The memory of the whole data set, from the file's size and the rows read so far;
    /// refused at once when the process cannot get it. Reserves the rows' outer storage.
    LoadStatus estimateMemory() {
        const std::size_t rows = out_.rows.size();
        std::size_t values = 0;
        for (const auto& row : out_.rows) values += row.size() + 1;
        const std::uint64_t dataBytes = fileSize_ > dataStart_ ? fileSize_ - dataStart_ : dataBytesSeen_;
        const auto estimatedRows = static_cast<std::size_t>(static_cast<double>(rows) *
                                                            static_cast<double>(dataBytes) /
                                                            static_cast<double>(std::max<std::uint64_t>(dataBytesSeen_, 1)));
        const std::size_t valuesPerRow = (values + rows - 1) / rows;
        bytesNeeded_ = std::max<std::size_t>(estimatedRows, 1) * loadedRowBytes(valuesPerRow);
        if (how_.bytesNeeded) *how_.bytesNeeded = bytesNeeded_;
        const std::optional<std::size_t> available = availableMemory();
        if (available && bytesNeeded_ > *available) {
            diagErr() << "[错误] 内存不足以加载CSV文件（约需" << bytesNeeded_ << "字节，可用" << *available
                      << "字节）：" << path_;
            return LoadStatus::OutOfMemory;
        }
        // A row needs at least four bytes ("1,2" and its line end).
        const std::size_t expected = std::min<std::size_t>(estimatedRows + estimatedRows / 16, dataBytes / 4 + 1);
        out_.rows.reserve(expected);
        out_.targets.reserve(expected);
        prefault_.emplace(bytesNeeded_);
        return LoadStatus::Loaded;
    }

    bool keepGoing(const LineReader& reader) {
        if (!how_.progress || reader.bytesRead() < reported_ + kProgressEvery) return true;
        reported_ = reader.bytesRead();
        const std::uint64_t done =
            fileSize_ == 0 ? 0 : std::min<std::uint64_t>(reported_ * kReadingSteps / fileSize_, kReadingSteps);
        return how_.progress(static_cast<int>(done), kReadingSteps);
    }

    const std::string& path_;
    const DataFileReading& how_;
    std::uint64_t fileSize_;
    DataSet& out_;
    std::size_t limit_;
    std::vector<ParsedRows> parsed_;
    std::size_t linesRead_ = 0;
    std::uint64_t dataStart_ = 0;     ///< bytes of the file before the first data line
    std::uint64_t dataBytesSeen_ = 0;
    std::size_t valuesSeen_ = 0;      ///< feature values of the runs read so far
    std::uint64_t reported_ = 0;      ///< bytes read at the last progress report
    std::size_t bytesNeeded_ = 0;     ///< the estimate; 0 until made
    /// The memory of the estimate made ready while the rows are read.
    std::optional<HeapPrefault> prefault_;
};

}  // namespace

FeatureRanges featureRanges(const Matrix& rows) {
    static constexpr double kStartMin = 1e20;
    static constexpr double kStartMax = -1e20;

    FeatureRanges ranges;
    if (rows.empty() || rows.front().empty()) {
        diagErr() << "[错误] 特征矩阵为空，无法计算最小/最大值";
        return ranges;
    }
    const std::size_t columns = rows.front().size();
    // Threads take blocks of rows, so each row is read once; the blocks' ranges are
    // joined in row order with the same strict comparisons, which keeps for every
    // column the value one walk over all rows keeps (the first of equal values, 0 or
    // -0 as found; NaN never). A row shorter than the first simply contributes nothing
    // to the columns it lacks.
    const std::size_t parts = std::min(workerCount(), rows.size());
    std::vector<FeatureRanges> partial(parts);
    const auto widen = [columns](FeatureRanges& range, const std::vector<double>& least,
                                 const std::vector<double>& largest) {
        for (std::size_t j = 0; j < std::min(columns, least.size()); ++j) {
            if (least[j] < range.min[j]) range.min[j] = least[j];
            if (largest[j] > range.max[j]) range.max[j] = largest[j];
        }
    };
    const auto startingRange = [columns] {
        return FeatureRanges{std::vector<double>(columns, kStartMin), std::vector<double>(columns, kStartMax)};
    };
    parallelFor(parts, rows.size() * columns * 2, [&](std::size_t part) {
        FeatureRanges& range = partial[part] = startingRange();
        const std::size_t first = rows.size() * part / parts;
        const std::size_t last = rows.size() * (part + 1) / parts;
        for (std::size_t r = first; r < last; ++r) widen(range, rows[r], rows[r]);
    });
    ranges = startingRange();
    for (const FeatureRanges& range : partial) widen(ranges, range.min, range.max);
    return ranges;
}

namespace {

/// The ranges' diagnostic lines: a warning per constant column, then the range of each
/// column. Beyond kListedColumns lines of either kind, one line counts the rest.
void reportFeatureRanges(const FeatureRanges& ranges, const std::vector<std::string>& names) {
    if (ranges.min.empty()) return;
    static const std::string kNoName;
    const auto nameOf = [&names](std::size_t j) -> const std::string& { return j < names.size() ? names[j] : kNoName; };
    const std::size_t columns = ranges.min.size();
    std::size_t constant = 0;
    for (std::size_t j = 0; j < columns; ++j) {
        if (std::fabs(ranges.max[j] - ranges.min[j]) >= kDeviationFloor) continue;
        if (++constant <= kListedColumns) {
            diagErr() << "[警告] 特征[" << FileText{nameOf(j)} << "]所有值相同：" << ranges.min[j];
        }
    }
    if (constant > kListedColumns) diagErr() << "[警告] ……另有" << constant - kListedColumns << "个特征所有值相同（略）";
    diagOut() << "[提示] 特征最小/最大值计算完成：";
    for (std::size_t j = 0; j < std::min(columns, kListedColumns); ++j) {
        diagOut() << "  " << FileText{nameOf(j)} << "：最小值=" << ranges.min[j] << "，最大值=" << ranges.max[j];
    }
    if (columns > kListedColumns) diagOut() << "  " << unlistedColumns(columns - kListedColumns);
}

}  // namespace

std::size_t maxRowValues(std::size_t headerColumns) { return 2 * headerColumns + 16; }

std::size_t loadedRowBytes(std::size_t values) {
    // A heap block costs its size plus the allocator's 8 bytes, in steps of 16, at least 32.
    const std::size_t payload = 8 * (values > 0 ? values - 1 : 0);
    const std::size_t block = std::max<std::size_t>(32, (payload + 8 + 15) / 16 * 16);
    return sizeof(std::vector<double>) + block + sizeof(double);
}

DataSet readDataSet(const std::string& path, const DataFileReading& how) {
    DataSet out;
    OpenedFile opened;
    out.status = openDataFile(path, opened);
    if (out.status != LoadStatus::Loaded) return out;
    LineReader reader(opened.file.get());
    reader.setLongLine(kLongLine);
    std::string_view lines;
    out.status = readFirstLine(reader, path, how, lines, out);
    if (out.status != LoadStatus::Loaded) return out;

    std::size_t headerBytes = 0;
    if (how.hasHeader) {
        headerBytes = std::min(lines.find('\n'), lines.size() - 1) + 1;
        lines.remove_prefix(headerBytes);
    }
    if (out.hadBom) headerBytes += kUtf8Bom.size();
    out.allValuesFinite = true;  // until a value is not
    RowReader rows(path, how, opened.size, out);
    out.status = rows.read(reader, lines, how.hasHeader ? 1 : 0, headerBytes);
    if (out.status != LoadStatus::Loaded) return out;
    if (out.rows.empty()) {
        diagErr() << "[错误] CSV文件中无有效数据：" << path;
        out.status = LoadStatus::NoData;
    }
    return out;
}

std::shared_ptr<const DataSet> prepareDataSet(DataSet&& set) {
    FeatureRanges ranges = featureRanges(set.rows);
    reportFeatureRanges(ranges, set.featureNames);
    diagOut() << "[提示] 成功加载CSV数据：样本数=" << set.rows.size() << "，特征数=" << set.rows.front().size();
    diagOut() << "[提示] 文本编码：" << encodingText(set.encoding, set.hadBom);
    set.columnMin = std::move(ranges.min);
    set.columnMax = std::move(ranges.max);
    return std::make_shared<const DataSet>(std::move(set));
}

}  // namespace matfit
