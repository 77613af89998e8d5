/*
 * Maps header names to 0-based file columns and a fit's feature positions back to them. A fit
 * drops the columns before its start and the excluded ones, so its feature numbers differ from the
 * file's. excludedFromStart produces the ascending, duplicate-free list that fileColumnOf depends
 * on; names are compared and shown only after decoding by the codec.
 */
#include "engine/commands/feature_columns.h"

#include <algorithm>

namespace matfit {

NamedColumns featureColumnsNamed(const DataSet& data, const std::vector<std::string>& names,
                                 const TextCodec& codec, std::int32_t startCol) {
    NamedColumns result;
    const bool startIsFeature = startCol >= 0 && static_cast<std::size_t>(startCol) < data.featureNames.size();
    for (const std::string& name : names) {
        bool found = false;
        bool fromStart = false;
        for (std::size_t column = 0; column < data.featureNames.size(); ++column) {
            if (codec.fileText(data.featureNames[column]) != name) continue;
            result.columns.push_back(static_cast<std::int32_t>(column));
            found = true;
            // One occurrence at or after the start is enough: a name at columns 1 and 5 with
            // startCol 3 is not reported as before the start.
            fromStart = fromStart || static_cast<std::int64_t>(column) >= startCol;
        }
        if (!found) {
            result.unknown = name;
            // Later names go unchecked, but the columns found so far are still returned, sorted.
            break;
        }
        if (startIsFeature && !fromStart && result.beforeStart.empty()) result.beforeStart = name;
    }
    // A name listed twice adds its columns twice; unique drops only neighbouring repeats, so
    // sorting must come first.
    std::sort(result.columns.begin(), result.columns.end());
    result.columns.erase(std::unique(result.columns.begin(), result.columns.end()), result.columns.end());
    return result;
}

std::vector<std::int32_t> excludedFromStart(std::int32_t startCol, std::vector<std::int32_t> columns) {
    std::erase_if(columns, [startCol](std::int32_t column) { return column < startCol; });
    std::sort(columns.begin(), columns.end());
    columns.erase(std::unique(columns.begin(), columns.end()), columns.end());
    return columns;
}

std::size_t fileColumnOf(std::int32_t startCol, const std::vector<std::int32_t>& excluded, std::size_t index) {
    auto column = static_cast<std::int64_t>(startCol) + static_cast<std::int64_t>(index);
    for (const std::int32_t skipped : excluded) {
        // Each skipped column at or below the current position pushes it one further, which is
        // right only in ascending order. With startCol 2, excluded 3 and 5, index 2: 4 becomes 5,
        // then 6.
        if (skipped <= column) ++column;
    }
    return static_cast<std::size_t>(column);
}

std::string columnName(const DataSet& data, std::size_t column, const TextCodec& codec) {
    if (column < data.featureNames.size()) return codec.fileText(data.featureNames[column]);
    return "第" + std::to_string(column + 1) + "列";
}

std::string joinedNames(const std::vector<std::string>& names) {
    std::string joined;
    for (const std::string& name : names) {
        if (!joined.empty()) joined += "、";
        joined += name;
    }
    return joined;
}

std::string columnNames(const DataSet& data, const std::vector<std::size_t>& columns, const TextCodec& codec) {
    std::vector<std::string> names;
    for (const std::size_t column : columns) names.push_back(columnName(data, column, codec));
    return joinedNames(names);
}

}  // namespace matfit
