#include "legacy/recipe_csv.h"

#include <filesystem>
#include <locale>
#include <new>
#include <optional>
#include <sstream>
#include <string_view>
#include <utility>

#include "engine/text/line_reader.h"
#include "engine/platform/regular_file.h"
#include "engine/text/text_lines.h"

namespace matfit {
namespace {

std::string trimmed(std::string_view field) {
    constexpr std::string_view kBlank = " \t\r\n";
    const std::size_t last = field.find_last_not_of(kBlank);
    if (last == std::string_view::npos) return {};
    const std::size_t first = field.find_first_not_of(kBlank);
    return std::string(field.substr(first, last + 1 - first));
}

/// The field's value when the whole field is one number read by stream extraction in the
/// classic locale; the user's locale never changes what counts as a number.
std::optional<double> numericValue(const std::string& field) {
    if (field.empty()) return std::nullopt;
    std::istringstream stream(field);
    stream.imbue(std::locale::classic());
    double value = 0.0;
    stream >> value;
    // Extraction swallows exceptions into badbit; the only one a string stream meets is
    // running out of memory, which must not pass for a cell that is not a number.
    if (stream.bad()) throw std::bad_alloc();
    if (stream.fail() || !stream.eof()) return std::nullopt;
    return value;
}

/// One data line as a recipe; empty, after logging why, when the line is rejected.
std::optional<Recipe> parseRecipeLine(const std::vector<std::string>& fields, const std::vector<std::string>& oxideNames,
                                      int lineNumber, const LegacyLog& log) {
    const std::string where = "警告：第" + std::to_string(lineNumber) + "行";
    if (fields.size() != oxideNames.size() + 1) {
        log.write(where + "列数不匹配，跳过");
        return std::nullopt;
    }
    Recipe recipe;
    for (std::size_t i = 0; i < oxideNames.size(); ++i) {
        const std::optional<double> amount = numericValue(fields[i]);
        if (!amount) {
            log.write(where + "第" + std::to_string(i + 1) + "列不是数值，跳过");
            return std::nullopt;
        }
        recipe.oxides.push_back({oxideNames[i], *amount});
    }
    const std::optional<double> property = numericValue(fields.back());
    if (!property) {
        log.write(where + "性能值不是数值，跳过");
        return std::nullopt;
    }
    recipe.propertyValue = *property;
    return recipe;
}

/// The file's header and recipes into `recipes` and `oxideNames`, which start empty.
bool readRecipeCsv(const std::string& path, std::vector<Recipe>& recipes, std::vector<std::string>& oxideNames,
                   const LegacyLog& log) {
    const std::filesystem::path filePath(path);
    // Only a regular file: a device could be read for ever, a pipe waits for a writer.
    const OpenedFile opened = openRegularFile(path);
    if (!opened.file) {
        log.write("错误：无法打开CSV文件 - " + pathText(filePath));
        return false;
    }
    LineReader reader(opened.file.get());
    std::string_view lines;
    const auto nextLine = [&](std::string& line) {
        if (lines.empty() && !reader.nextLines(lines)) return false;
        line = takeLine(lines);
        return true;
    };
    std::string line;
    if (!nextLine(line)) {
        log.write("错误：CSV文件为空");
        return false;
    }
    const std::vector<std::string> header = splitCsvLine(line, ',');
    oxideNames.assign(header.begin(), header.end() - 1);
    log.write("CSV表头解析成功：");
    log.write("  氧化物列表：" + log.fileText(joinStrings(oxideNames, ", ")));
    log.write("  性能指标：" + log.fileText(header.back()));

    // Counts physical lines, header included, so a warning names the line as an editor shows it.
    int lineNumber = 1;
    while (nextLine(line)) {
        ++lineNumber;
        if (std::optional<Recipe> recipe = parseRecipeLine(splitCsvLine(line, ','), oxideNames, lineNumber, log)) {
            recipes.push_back(std::move(*recipe));
        }
    }
    if (recipes.empty()) {
        log.write("错误：CSV文件无有效数据行");
        return false;
    }
    log.write("成功读取 " + std::to_string(recipes.size()) + " 组配方数据");
    return true;
}

}  // namespace

std::vector<std::string> splitCsvLine(const std::string& line, char delimiter) {
    std::vector<std::string> fields;
    std::string field;
    bool insideQuotes = false;
    for (char c : line) {
        if (c == '"') {
            insideQuotes = !insideQuotes;
        } else if (c == delimiter && !insideQuotes) {
            fields.push_back(trimmed(field));
            field.clear();
        } else {
            field += c;
        }
    }
    fields.push_back(trimmed(field));
    return fields;
}

bool isNumeric(const std::string& field) { return numericValue(field).has_value(); }

std::string joinStrings(const std::vector<std::string>& items, const std::string& separator) {
    std::string text;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) text += separator;
        text += items[i];
    }
    return text;
}

bool loadRecipeCsv(const std::string& path, std::vector<Recipe>& recipes, std::vector<std::string>& oxideNames,
                   const LegacyLog& log) {
    log.clearAll();
    // Read into lists of its own, handed over whether or not the file had valid rows:
    // running out of memory part-way leaves the recipes loaded before.
    std::vector<Recipe> readRecipes;
    std::vector<std::string> readNames;
    const bool loaded = readRecipeCsv(path, readRecipes, readNames, log);
    recipes = std::move(readRecipes);
    oxideNames = std::move(readNames);
    return loaded;
}

}  // namespace matfit
