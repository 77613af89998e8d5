#pragma once
// A data file read into memory on its own, before the model sees any of it: a load
// reads the whole file into a DataSet and hands it to the model only once it has
// succeeded, so a load that fails half-way (out of memory, cancelled) leaves the data
// set loaded before as it was.
#include <cstddef>
#include <string>
#include <vector>

#include "engine/numerics/matrix.h"
#include "engine/model/ridge_reg.h"
#include "engine/data/sample_lines.h"
#include "engine/step_progress.h"

namespace matfit {

struct DataSet {
    LoadStatus status = LoadStatus::Unreadable;
    std::vector<std::string> featureNames;  ///< every header name but the last (GBK bytes)
    std::string propertyName;
    Matrix rows;                  ///< per sample: all its values but the last
    std::vector<double> targets;  ///< per sample: its last value
    SampleLines lines;            ///< the file line of each sample
    std::size_t widestRow = 0;    ///< most numbers in one sample row, the property included

    /// Columns the header names, the property included.
    std::size_t headerColumns() const { return featureNames.size() + 1; }
};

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
};

/// A loaded DataSet with what the model keeps of it besides the rows: its own copy of
/// the rows and the targets, and each column's range. Made before the model is touched,
/// on any thread, so that adopting it only moves.
struct PreparedDataSet {
    DataSet set;
    Matrix modelRows;
    std::vector<double> modelTargets;
    std::vector<double> featureMin;
    std::vector<double> featureMax;
};

/// Prepares `set` (status Loaded) for RidgeReg::adoptDataSet, writing the ranges'
/// diagnostic lines and the "成功加载CSV数据" line. Throws std::bad_alloc when memory
/// runs out.
PreparedDataSet prepareDataSet(DataSet&& set);

/// Reads the data file at `path` (file-name encoding) into `out`, which starts as a
/// default DataSet, from one open file in one pass. The header's diagnostic lines are
/// written as the header is read. Fails (status and one "[错误]" line) when the path is
/// not a regular file (never opening a device or a pipe), the header holds a NUL byte,
/// a row has more numbers than maxRowValues allows, or the estimated memory is more
/// than the process can get; a caller's stop gives Cancelled. Throws std::bad_alloc
/// when memory runs out while reading.
void readDataSet(const std::string& path, const DataFileReading& how, DataSet& out);

/// Most numbers a data row may hold under a header of `headerColumns` names: twice as
/// many and 16 more. A row a little longer than its header loads (the table shows its
/// first values); one far longer is no row of this table.
std::size_t maxRowValues(std::size_t headerColumns);

/// Bytes one loaded row of `values` numbers takes: its values but the last twice (the
/// rows for the fit and the model's copy), each copy a vector with its heap block, and
/// the last value twice.
std::size_t loadedRowBytes(std::size_t values);

}  // namespace matfit
