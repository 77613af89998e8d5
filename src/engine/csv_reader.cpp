// Reading the data file into the model object, and extracting the fit's columns.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/deviation_floor.h"
#include "engine/diagnostics.h"
#include "engine/gbk_text.h"
#include "engine/line_reader.h"
#include "engine/number_parse.h"
#include "engine/parallel.h"
#include "engine/ridge_reg.h"
#include "engine/text_lines.h"

namespace matfit {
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

std::string_view trimSpacesAndTabs(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

/// The leading numbers of a data line, up to the first field that is not a number.
/// Fields are the non-empty pieces between commas, as forEachField gives them.
void readRowValues(std::string_view line, std::vector<double>& values) {
    std::size_t pos = 0;
    while (pos < line.size()) {
        while (pos < line.size() && line[pos] == ',') ++pos;
        if (pos == line.size()) return;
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
        if (!field) return;
        values.push_back(field->value);
        pos = end;
    }
}

/// Calls `onLine` for every line of `lines`, without its line end (LF, or CR LF).
template <class OnLine>
void forEachLine(std::string_view lines, OnLine onLine) {
    while (!lines.empty()) onLine(takeLine(lines));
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

    std::size_t size() const { return ends.size(); }
    std::size_t begin(std::size_t row) const { return row == 0 ? 0 : ends[row - 1]; }
};

/// Samples of a run of data lines: rows with at least two leading numbers.
void parseDataLines(std::string_view lines, ParsedRows& out) {
    out.values.clear();
    out.ends.clear();
    out.targets.clear();
    out.lineCount = 0;
    out.lineRuns.clear();
    std::vector<double> values;
    bool runBroken = true;
    forEachLine(lines, [&](std::string_view line) {
        const std::size_t lineIndex = out.lineCount++;
        values.clear();
        readRowValues(line, values);
        if (values.size() < 2) {
            runBroken = true;
            return;
        }
        if (runBroken) out.lineRuns.emplace_back(out.ends.size(), lineIndex);
        runBroken = false;
        out.targets.push_back(values.back());
        out.values.insert(out.values.end(), values.begin(), values.end() - 1);
        out.ends.push_back(out.values.size());
    });
}

/// rows = source, refilling the rows `rows` already has instead of allocating new ones.
/// New storage is taken on the calling thread (see loadCsv); the copying is spread over
/// the cores. If it fails half-way, `rows` is left empty rather than half old, half new.
void copyRowsInPlace(const Matrix& source, Matrix& rows) {
    constexpr std::size_t kRowsPerTask = 4096;
    try {
        rows.resize(source.size());
        for (std::size_t i = 0; i < source.size(); ++i) rows[i].reserve(source[i].size());
        parallelFor((source.size() + kRowsPerTask - 1) / kRowsPerTask, source.size() * source.front().size(),
                    [&](std::size_t task) {
                        const std::size_t last = std::min(source.size(), (task + 1) * kRowsPerTask);
                        for (std::size_t i = task * kRowsPerTask; i < last; ++i) rows[i] = source[i];
                    });
    } catch (...) {
        rows.clear();
        throw;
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

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

FileHandle openForReading(const std::string& path) { return FileHandle(std::fopen(path.c_str(), "rb")); }

}  // namespace

bool RidgeReg::parseHeader(const std::string& path, bool hasHeader) {
    return readHeader(path, hasHeader) == LoadStatus::Loaded;
}

LoadStatus RidgeReg::readHeader(const std::string& path, bool hasHeader) {
    feature_names.clear();
    property_name.clear();

    std::string firstLine;
    bool terminated = false;
    {
        FileHandle file = openForReading(path);
        if (!file) {
            diagErr() << "[错误] 无法打开CSV文件解析表头：" << path;
            return LoadStatus::Unreadable;
        }
        LineReader reader(file.get());
        std::string_view lines;
        if (!reader.nextLines(lines)) {
            diagErr() << "[错误] CSV文件为空：" << path;
            return LoadStatus::Empty;
        }
        const std::size_t lf = lines.find('\n');
        terminated = lf != std::string_view::npos;
        firstLine = lines.substr(0, lf);
        if (terminated && !firstLine.empty() && firstLine.back() == '\r') firstLine.pop_back();
    }

    if (hasHeader) {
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
        property_name = std::move(pieces.back());
        pieces.pop_back();
        feature_names = std::move(pieces);

        diagOut() << "[提示] 解析CSV表头完成：";
        {
            DiagLine names(DiagChannel::Output);
            names << "  特征名：";
            for (const auto& name : feature_names) names << FileText{name} << " ";
        }
        diagOut() << "  性质名：" << FileText{property_name};
        return LoadStatus::Loaded;
    }

    // Without a header the first line is data; its fields (the line end counts as part
    // of the last one) only give the number of generated names.
    if (terminated) firstLine += '\n';
    std::size_t fieldCount = 0;
    forEachField(
        firstLine, [](char c) { return c == ','; },
        [&fieldCount](std::string_view) {
            ++fieldCount;
            return true;
        });
    for (std::size_t i = 1; i < fieldCount; ++i) {
        feature_names.push_back(std::string(gbk::kGeneratedFeatureName) + std::to_string(i));
    }
    property_name = gbk::kGeneratedPropertyName;
    diagOut() << "[提示] CSV无表头，自动生成名称：特征数=" << feature_names.size() << "，性质名=" << FileText{property_name};
    return LoadStatus::Loaded;
}

bool RidgeReg::loadCsv(const std::string& path, Matrix& featureRows, std::vector<double>& targetValues,
                       bool hasHeader) {
    return readDataFile(path, featureRows, targetValues, hasHeader) == LoadStatus::Loaded;
}

LoadStatus RidgeReg::readDataFile(const std::string& path, Matrix& featureRows, std::vector<double>& targetValues,
                                  bool hasHeader) {
    // Rows of `featureRows` and X_data from an earlier load are refilled rather than freed
    // and allocated again: a reload of a large data set then touches no new memory.
    // A failed load keeps the names of the data set that stays loaded: with another
    // file's names, an export would label the old coefficients wrongly.
    std::vector<std::string> previousNames = feature_names;
    std::string previousProperty = property_name;
    const auto fail = [&](LoadStatus status) {
        featureRows.clear();
        targetValues.clear();
        feature_names = std::move(previousNames);
        property_name = std::move(previousProperty);
        return status;
    };
    if (const LoadStatus header = readHeader(path, hasHeader); header != LoadStatus::Loaded) return fail(header);
    std::size_t rowCount = 0;
    std::size_t linesRead = 0;
    SampleLines lineOfSample;
    targetValues.clear();

    {
        FileHandle file = openForReading(path);
        if (!file) {
            diagErr() << "[错误] 无法打开CSV文件：" << path;
            return fail(LoadStatus::Unreadable);
        }
        // Runs of lines are parsed in pieces on all cores; the pieces are appended in
        // file order, so the result does not depend on the number of threads.
        LineReader reader(file.get());
        std::string_view lines;
        bool headerPending = hasHeader;
        std::vector<ParsedRows> parsed(workerCount());
        while (reader.nextLines(lines)) {
            if (headerPending) {
                const std::size_t lf = lines.find('\n');
                lines.remove_prefix(lf == std::string_view::npos ? lines.size() : lf + 1);
                headerPending = false;
                ++linesRead;
            }
            const std::vector<std::string_view> pieces = splitAtLineEnds(lines, parsed.size());
            parallelFor(pieces.size(), lines.size(), [&](std::size_t i) { parseDataLines(pieces[i], parsed[i]); });
            std::vector<std::size_t> firstRow(pieces.size());
            for (std::size_t i = 0; i < pieces.size(); ++i) {
                firstRow[i] = rowCount;
                rowCount += parsed[i].size();
                targetValues.insert(targetValues.end(), parsed[i].targets.begin(), parsed[i].targets.end());
                for (const auto& [sample, line] : parsed[i].lineRuns) lineOfSample.add(firstRow[i] + sample, linesRead + line + 1);
                linesRead += parsed[i].lineCount;
            }
            if (featureRows.size() < rowCount) featureRows.resize(rowCount);
            // Storage for the rows is taken here, on the calling thread: its heap is the
            // one the programs back with large pages, and a worker thread's would not be.
            for (std::size_t i = 0; i < pieces.size(); ++i) {
                for (std::size_t r = 0; r < parsed[i].size(); ++r) {
                    featureRows[firstRow[i] + r].reserve(parsed[i].ends[r] - parsed[i].begin(r));
                }
            }
            parallelFor(pieces.size(), lines.size(), [&](std::size_t i) {
                const ParsedRows& piece = parsed[i];
                for (std::size_t r = 0; r < piece.size(); ++r) {
                    featureRows[firstRow[i] + r].assign(piece.values.begin() + piece.begin(r),
                                                        piece.values.begin() + piece.ends[r]);
                }
            });
        }
    }

    if (rowCount == 0) {
        diagErr() << "[错误] CSV文件中无有效数据：" << path;
        return fail(LoadStatus::NoData);
    }
    featureRows.resize(rowCount);
    computeFeatureRanges(featureRows);
    n_samples = static_cast<std::int32_t>(featureRows.size());
    copyRowsInPlace(featureRows, X_data);
    y_true = targetValues;
    sample_lines = std::move(lineOfSample);
    diagOut() << "[提示] 成功加载CSV数据：样本数=" << featureRows.size() << "，特征数=" << featureRows.front().size();
    return LoadStatus::Loaded;
}

void RidgeReg::computeFeatureRanges(const Matrix& rows) {
    constexpr double kStartMin = 1e20;
    constexpr double kStartMax = -1e20;

    feature_min.clear();
    feature_max.clear();
    if (rows.empty() || rows.front().empty()) {
        diagErr() << "[错误] 特征矩阵为空，无法计算最小/最大值";
        return;
    }
    const std::size_t columns = rows.front().size();
    feature_min.assign(columns, kStartMin);
    feature_max.assign(columns, kStartMax);
    // Row by row keeps the pass cache-friendly; threads take ranges of columns, each
    // column still seen in row order. A row shorter than the first simply contributes
    // nothing to the columns it lacks.
    const std::size_t parts = std::min(workerCount(), columns);
    parallelFor(parts, rows.size() * columns * 2, [&](std::size_t part) {
        const std::size_t first = columns * part / parts;
        const std::size_t last = columns * (part + 1) / parts;
        for (const auto& row : rows) {
            const std::size_t end = std::min(last, row.size());
            for (std::size_t j = first; j < end; ++j) {
                const double v = row[j];
                if (v < feature_min[j]) feature_min[j] = v;
                if (v > feature_max[j]) feature_max[j] = v;
            }
        }
    });
    static const std::string kNoName;
    const auto nameOf = [this](std::size_t j) -> const std::string& {
        return j < feature_names.size() ? feature_names[j] : kNoName;
    };
    for (std::size_t j = 0; j < columns; ++j) {
        if (std::fabs(feature_max[j] - feature_min[j]) < kDeviationFloor) {
            diagErr() << "[警告] 特征[" << FileText{nameOf(j)} << "]所有值相同：" << feature_min[j];
        }
    }
    diagOut() << "[提示] 特征最小/最大值计算完成：";
    for (std::size_t j = 0; j < columns; ++j) {
        diagOut() << "  " << FileText{nameOf(j)} << "：最小值=" << feature_min[j] << "，最大值=" << feature_max[j];
    }
}

void RidgeReg::extractColumns(Matrix& out, std::int32_t startCol, const std::vector<std::int32_t>& excluded) const {
    // A rejected request leaves `out` empty.
    const auto reject = [&out](const std::string& message) {
        out.clear();
        throw std::invalid_argument(message);
    };
    if (X_data.empty()) reject("原始数据向量X_data为空，无法提取列");
    const auto columns = static_cast<std::int64_t>(X_data.front().size());
    if (startCol < 0) reject("起始列索引不能为负数（当前指定: " + std::to_string(startCol) + "）");
    if (startCol >= columns) {
        reject("起始列索引越界（原始数据共" + std::to_string(columns) + "列，索引范围0~" + std::to_string(columns - 1) +
               "，指定: " + std::to_string(startCol) + "）");
    }
    // The rows of `out` are refilled in place: after a load they already hold as many
    // values as the data set has columns, so a 100 000-row extraction allocates nothing.
    out.resize(X_data.size());
    for (std::size_t i = 0; i < X_data.size(); ++i) {
        const auto& row = X_data[i];
        if (static_cast<std::int64_t>(row.size()) != columns) {
            out.resize(i);  // the rows before the bad one, as extracted
            throw std::runtime_error("原始数据行数列数不一致（第一行有" + std::to_string(columns) + "列，当前行有" +
                                     std::to_string(row.size()) + "列）");
        }
        if (excluded.empty()) {
            out[i].assign(row.begin() + startCol, row.end());
            continue;
        }
        out[i].clear();
        auto skip = excluded.begin();
        for (std::int64_t column = startCol; column < columns; ++column) {
            while (skip != excluded.end() && *skip < column) ++skip;
            if (skip == excluded.end() || *skip != column) out[i].push_back(row[static_cast<std::size_t>(column)]);
        }
    }
}

std::vector<std::size_t> RidgeReg::fittedColumns() const {
    std::vector<std::size_t> columns;
    auto skip = excluded_columns.begin();
    for (std::size_t column = start_col < 0 ? 0 : static_cast<std::size_t>(start_col); column < feature_names.size();
         ++column) {
        while (skip != excluded_columns.end() && *skip < static_cast<std::int64_t>(column)) ++skip;
        if (skip == excluded_columns.end() || *skip != static_cast<std::int64_t>(column)) columns.push_back(column);
    }
    return columns;
}

}  // namespace matfit
