#pragma once
// Feature columns the user leaves out of a fit (the grid header's menu, matfit-cli
// --exclude): by name as the header spells them, or by column.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/commands/text_codec.h"
#include "engine/data/data_set.h"

namespace matfit {

/// The 0-based feature columns of the header names `names` (UTF-8; every column of a
/// repeated name), ascending; `unknown` holds the first name no feature column has, and
/// `beforeStart`, when 0-based `startCol` is one of the feature columns, the first name
/// whose every column lies before it.
struct NamedColumns {
    std::vector<std::int32_t> columns;
    std::string unknown;
    std::string beforeStart;
};
NamedColumns featureColumnsNamed(const DataSet& data, const std::vector<std::string>& names,
                                 const TextCodec& codec, std::int32_t startCol = 0);

/// `columns` as a fit from 0-based `startCol` leaves them out: those from the start
/// column on, ascending, each once.
std::vector<std::int32_t> excludedFromStart(std::int32_t startCol, std::vector<std::int32_t> columns);

/// The file column of the fit's `index`-th feature column (0-based) when it starts at
/// `startCol` and leaves out the ascending `excluded`.
std::size_t fileColumnOf(std::int32_t startCol, const std::vector<std::int32_t>& excluded, std::size_t index);

/// `names` joined by "、", as the log lists names.
std::string joinedNames(const std::vector<std::string>& names);

/// The feature names of `columns` joined by "、" (UTF-8), "第N列" where the header names none.
std::string columnNames(const DataSet& data, const std::vector<std::size_t>& columns, const TextCodec& codec);

/// The header's name of 0-based file column `column` (UTF-8), or "第N列" where the header
/// has fewer names than the rows have numbers.
std::string columnName(const DataSet& data, std::size_t column, const TextCodec& codec);

}  // namespace matfit
