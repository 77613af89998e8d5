#pragma once
// The legacy recipe reader: a CSV file whose leading columns are oxide amounts and whose
// last column is the property, read into recipes with its own checks and log lines.
#include <string>
#include <vector>

#include "legacy/legacy_log.h"
#include "legacy/recipe.h"

namespace matfit {

/// Splits one line at `delimiter` outside double quotes. Quotes are dropped wherever
/// they stand; every field is trimmed of space, TAB, CR and LF. Always at least one
/// field: an empty line gives one empty field, a trailing delimiter an empty last field.
std::vector<std::string> splitCsvLine(const std::string& line, char delimiter);

/// True when the whole field is one number in the classic locale: sign, missing integer
/// part and exponent allowed; empty text, trailing characters and values outside the
/// double range rejected.
bool isNumeric(const std::string& field);

/// The items with `separator` between neighbours; empty for no items.
std::string joinStrings(const std::vector<std::string>& items, const std::string& separator);

/// Clears the log, then reads the file at `path` (OS file-name encoding) into `recipes`
/// and `oxideNames`, replacing what they held: the header gives `oxideNames` (all
/// columns but the last), every data line with the header's field count and numeric
/// cells becomes a recipe. Skipped lines are logged with their physical line number.
/// True when at least one recipe was accepted; a file without valid data lines leaves
/// `oxideNames` filled. Throws std::bad_alloc when memory runs out, with `recipes` and
/// `oxideNames` as they were.
bool loadRecipeCsv(const std::string& path, std::vector<Recipe>& recipes, std::vector<std::string>& oxideNames,
                   const LegacyLog& log);

}  // namespace matfit
