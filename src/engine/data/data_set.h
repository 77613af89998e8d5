#pragma once
// A data file read into memory: names, rows, targets, where each row came from and each
// column's range. A load reads the whole file into a DataSet of its own and only then
// hands it to the workspace, as an immutable shared value: a load that fails half-way
// (out of memory, cancelled) leaves the data set loaded before as it was, and a worker
// still reading the earlier data set keeps it alive until it is done.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "engine/data/sample_lines.h"
#include "engine/numerics/matrix.h"
#include "engine/platform/regular_file.h"
#include "engine/text/file_encoding.h"
#include "engine/step_progress.h"

namespace matfit {

/// How reading a data file ended.
enum class LoadStatus {
    Loaded,
    Unreadable,     ///< the file could not be opened
    Empty,          ///< not even a header line
    TooFewColumns,  ///< the header names fewer than two columns
    NoData,         ///< no line with at least two leading numbers
    NotAFile,       ///< a device, a pipe, a socket or a folder: not a regular file
    NotText,        ///< the header holds a NUL byte (UTF-16 text, or no text at all)
    RowTooLong,     ///< a row holds far more numbers than the header has names
    HeaderWiderThanData,  ///< the header names more columns than any row has numbers
    OutOfMemory,    ///< the data set would need more memory than the process can get
    Cancelled,      ///< stopped by the caller
};

struct DataSet {
    LoadStatus status = LoadStatus::Unreadable;
    std::vector<std::string> featureNames;  ///< every header name but the last (GBK bytes)
    std::string propertyName;
    Matrix rows;                  ///< per sample: all its values but the last
    std::vector<double> targets;  ///< per sample: its last value
    SampleLines lines;            ///< the file line of each sample
    std::size_t widestRow = 0;    ///< most numbers in one sample row, the property included
    /// Every value read is a finite number: no sample holds a NaN or an infinity. False
    /// also when not known (a data set not read by readDataSet).
    bool allValuesFinite = false;
    /// The encoding of the header, which holds the file's only text; its names are GBK
    /// either way (converted when the file is UTF-8).
    FileEncoding encoding = FileEncoding::Gbk;
    bool hadBom = false;  ///< the file started with a UTF-8 byte-order mark, now dropped
    /// Header names (UTF-8, as the file spells them) that GBK cannot hold: they are kept
    /// with "?" for those characters.
    std::vector<std::string> unencodableNames;
    /// Per value of the first row: the least and the largest value of that column over
    /// the rows that have it (set by prepareDataSet). Indexed by file column.
    std::vector<double> columnMin;
    std::vector<double> columnMax;

    /// Columns the header names, the property included.
    std::size_t headerColumns() const { return featureNames.size() + 1; }
};

/// Per-column minimum and maximum over the rows, one entry per value of the first row.
struct FeatureRanges {
    std::vector<double> min;
    std::vector<double> max;
};

/// The ranges of `rows`' columns (over the rows that have each); none, with an "[错误]"
/// line, when there are no rows or the first is empty.
FeatureRanges featureRanges(const Matrix& rows);

/// What a reading's progress counts to: it reports per mille of the file read.
inline constexpr int kReadingSteps = 1000;

struct DataFileReading {
    bool hasHeader = true;  ///< false: names are generated and the first line is data
    /// Hears every few MB how far reading is, in per mille of the file's size (total
    /// kReadingSteps); returning false stops it with status Cancelled.
    StepProgress progress;
    /// When given, receives what the data set will take in memory once loaded, estimated
    /// from the file's size and its first lines before the rest is read: there for the
    /// caller even when reading throws std::bad_alloc later.
    std::size_t* bytesNeeded = nullptr;
    /// Turns the names of a UTF-8 file into GBK. Empty: they stay as the file has them.
    Utf8ToGbk utf8ToFileText = {};
};

/// `set` (status Loaded) with its column ranges, as the immutable value the workspace
/// shares; writes the ranges' diagnostic lines and the "成功加载CSV数据" line. Any thread.
/// Throws std::bad_alloc when memory runs out.
std::shared_ptr<const DataSet> prepareDataSet(DataSet&& set);

/// Reads the data file at `path` (file-name encoding) from one open file in one pass.
/// A leading UTF-8 byte-order mark is dropped, and the header tells the encoding (see
/// file_encoding.h). The header's diagnostic lines are written as the header is read. Fails (status and
/// one "[错误]" line) when the path is not a regular file (never opening a device or a
/// pipe), the header holds a NUL byte, a row has more numbers than maxRowValues allows,
/// or the estimated memory is more than the process can get; a caller's stop gives
/// Cancelled. Throws std::bad_alloc when memory runs out while reading.
DataSet readDataSet(const std::string& path, const DataFileReading& how);

/// Opens the file at `path` for reading when it is a regular file; otherwise says with
/// one "[错误]" line why it cannot be read (Unreadable or NotAFile).
LoadStatus openDataFile(const std::string& path, OpenedFile& opened);

/// Refuses a file whose header holds a NUL byte: no GBK or UTF-8 text does (UTF-16 text
/// has one in every other byte), and a name with one cannot be written out as text.
/// Writes the "[错误]" line and returns NotText.
LoadStatus refuseNul(const std::string& path);

/// Most numbers a data row may hold under a header of `headerColumns` names: twice as
/// many and 16 more. A row a little longer than its header is read (the table shows its
/// first values; the load refuses such a first row and notes a later one, which the fit
/// refuses); one far longer is no row of this table.
std::size_t maxRowValues(std::size_t headerColumns);

/// Bytes one loaded row of `values` numbers takes: its values but the last as a vector
/// with its heap block, and the last value.
std::size_t loadedRowBytes(std::size_t values);

}  // namespace matfit
