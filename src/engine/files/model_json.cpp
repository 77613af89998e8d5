// The JSON model file: written with every number in full, read back field by field.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/files/model_json.h"
#include "engine/numerics/parallel.h"

namespace matfit {
namespace {

constexpr std::string_view kFormatTag = "matfit-model";

// ---- writing ----

/// Objects keep their keys in the order written, so the file reads top down.
using OrderedJson = nlohmann::ordered_json;

/// JSON has no NaN or infinity: such a number is written as null.
OrderedJson jsonNumber(double value) { return std::isfinite(value) ? OrderedJson(value) : OrderedJson(); }

template <class T>
OrderedJson jsonOptional(const std::optional<T>& value) {
    if (!value) return nullptr;
    if constexpr (std::is_floating_point_v<T>) {
        return jsonNumber(*value);
    } else {
        return *value;
    }
}

/// The i-th value of a per-feature list; NaN (written as null, refused when read) when
/// the list is short.
double perFeature(const std::vector<double>& values, std::size_t i) {
    return i < values.size() ? values[i] : std::numeric_limits<double>::quiet_NaN();
}

OrderedJson domainJson(const ApplicabilityDomain& domain) {
    const auto list = [](const std::vector<double>& values) {
        OrderedJson numbers = OrderedJson::array();
        for (const double v : values) numbers.push_back(jsonNumber(v));
        return numbers;
    };
    // The inverse, p² numbers, is left empty here and written by SavedModelJsonParts.
    return {{"mean", list(domain.mean)},
            {"deviation", list(domain.deviation)},
            {"inverse", OrderedJson::array()},
            {"max_leverage", jsonNumber(domain.maxLeverage)},
            {"feature_total", jsonOptional(domain.featureTotal)},
            {"total_spread", jsonNumber(domain.totalSpread)}};
}

/// Appends `value` as the JSON writer writes a number: null when it is not finite, else
/// the shortest digits that read back to it, by the writer's own conversion (what its
/// dump() calls for every double), without setting up a writer for each number.
void appendJsonNumber(std::string& text, double value) {
    if (!std::isfinite(value)) {
        text += "null";
        return;
    }
    std::array<char, 64> digits;
    char* const end = nlohmann::detail::to_chars(digits.data(), digits.data() + digits.size(), value);
    text.append(digits.data(), static_cast<std::size_t>(end - digits.data()));
}

/// Numbers a piece of text holds.
constexpr std::size_t kNumbersPerPiece = 2048;

/// The inverse's numbers SavedModelJsonParts makes into text at once: pieces for the
/// cores, a few MB of text.
std::size_t inverseBatchNumbers() { return kNumbersPerPiece * 4 * workerCount(); }

/// Numbers [first, last) of `values` as the JSON writer writes the elements of an array,
/// `lead` before number 0 and `separator` before each other one, into `pieces` (each
/// kNumbersPerPiece numbers, emptied first, their memory kept for the next call),
/// formatted on all cores: the inverse of thousands of features holds millions of
/// numbers, and the folds' residuals one per sample, which as a document tree would take
/// far more time and memory than their text.
void formatNumbers(const std::vector<double>& values, std::size_t first, std::size_t last, std::string_view lead,
                   std::string_view separator, std::vector<std::string>& pieces) {
    // Most numbers take up to 20 characters. The pieces are sized here, in this thread's
    // heap, where the memory is given back for the rest of the run.
    constexpr std::size_t kNumberBytes = 20;
    pieces.resize((last - first + kNumbersPerPiece - 1) / kNumbersPerPiece);
    for (std::string& piece : pieces) {
        piece.clear();
        piece.reserve(kNumbersPerPiece * (kNumberBytes + separator.size()));
    }
    parallelFor(pieces.size(), (last - first) * 64, [&](std::size_t piece) {
        const std::size_t begin = first + piece * kNumbersPerPiece;
        for (std::size_t i = begin; i < std::min(last, begin + kNumbersPerPiece); ++i) {
            pieces[piece] += i == 0 ? lead : separator;
            appendJsonNumber(pieces[piece], values[i]);
        }
    });
}

// ---- reading ----

/// Read into std::map objects: ordered_json inserts each key after a linear search,
/// which a file with many keys would make quadratic.
using Json = nlohmann::json;

/// What is wrong with a field. Thrown by the field readers below and caught in
/// parseSavedModelJson, which returns its message.
struct Refusal {
    std::string message;
};

[[noreturn]] void refuse(std::string message) { throw Refusal{std::move(message)}; }

/// The field `key` of `object`; nullptr when it has none.
const Json* field(const Json& object, const char* key) {
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

/// The field `key` of `object`, which must be there; `owner` names the object in the error.
const Json& required(const Json& object, const char* key, const std::string& owner = {}) {
    const Json* value = field(object, key);
    if (!value) refuse("模型文件缺少" + owner + key);
    return *value;
}

/// The field `key` of `object` when it is there and not null.
const Json* present(const Json& object, const char* key) {
    const Json* value = field(object, key);
    return value && !value->is_null() ? value : nullptr;
}

double number(const Json& value, const std::string& name) {
    if (value.is_null()) return std::numeric_limits<double>::quiet_NaN();
    if (!value.is_number()) refuse("模型文件中" + name + "不是数值");
    return value.get<double>();
}

std::string text(const Json& value, const std::string& name) {
    if (!value.is_string()) refuse("模型文件中" + name + "不是文字");
    return value.get<std::string>();
}

/// A whole number in [lo, hi]. The parser keeps every integer without a minus sign as
/// unsigned, so negative ones and fractions fail the first test.
std::uint64_t integer(const Json& value, const std::string& name, std::uint64_t lo, std::uint64_t hi) {
    if (!value.is_number_unsigned() || value.get<std::uint64_t>() < lo) {
        refuse("模型文件中" + name + "不是大于等于" + std::to_string(lo) + "的整数");
    }
    if (value.get<std::uint64_t>() > hi) refuse("模型文件中" + name + "超出范围");
    return value.get<std::uint64_t>();
}

template <class Int>
std::optional<Int> optionalInteger(const Json& object, const char* key, Int lo) {
    const Json* value = present(object, key);
    if (!value) return std::nullopt;
    return static_cast<Int>(integer(*value, key, static_cast<std::uint64_t>(lo),
                                    static_cast<std::uint64_t>(std::numeric_limits<Int>::max())));
}

std::optional<double> optionalNumber(const Json& object, const char* key) {
    const Json* value = present(object, key);
    if (!value) return std::nullopt;
    return number(*value, key);
}

std::string optionalText(const Json& object, const char* key) {
    const Json* value = present(object, key);
    return value ? text(*value, key) : std::string();
}

const Json& array(const Json& value, const std::string& name) {
    if (!value.is_array()) refuse("模型文件中" + name + "不是数组");
    return value;
}

/// A finite number; `name` says which in the error.
double finite(const Json& value, const std::string& name) {
    const double read = number(value, name);
    if (!std::isfinite(read)) refuse("模型文件中" + name + "不是有限数");
    return read;
}

/// The fold models of the prediction intervals: each with an intercept and one slope per
/// feature, and at least one absolute residual, all finite, the residuals ascending from 0
/// on (the intervals select among them by rank, which needs them in order).
std::vector<FoldModel> readFolds(const Json& list, std::size_t features) {
    array(list, "folds");
    if (list.size() > kMaxFoldModels) refuse("模型文件中folds超过" + std::to_string(kMaxFoldModels) + "个");
    std::vector<FoldModel> folds;
    for (std::size_t f = 0; f < list.size(); ++f) {
        const std::string owner = "folds的第" + std::to_string(f + 1) + "项";
        const Json& fold = list[f];
        if (!fold.is_object()) refuse("模型文件中" + owner + "不是对象");
        FoldModel model;
        model.coefficients.push_back(finite(required(fold, "intercept", owner + "的"), owner + "的intercept"));
        const Json& coef = array(required(fold, "coef", owner + "的"), owner + "的coef");
        if (coef.size() != features) refuse("模型文件中" + owner + "的coef个数与特征数不同");
        for (const Json& c : coef) model.coefficients.push_back(finite(c, owner + "的coef"));
        const Json& residuals = array(required(fold, "abs_residuals", owner + "的"), owner + "的abs_residuals");
        if (residuals.empty()) refuse("模型文件中" + owner + "的abs_residuals是空的");
        double previous = 0.0;
        for (const Json& r : residuals) {
            const double residual = finite(r, owner + "的abs_residuals");
            if (residual < previous) refuse("模型文件中" + owner + "的abs_residuals不是从0起从小到大排列的");
            model.absResiduals.push_back(residual);
            previous = residual;
        }
        folds.push_back(std::move(model));
    }
    return folds;
}

/// A list of exactly `count` finite numbers.
std::vector<double> finiteList(const Json& value, const std::string& name, std::size_t count) {
    array(value, name);
    if (value.size() != count) refuse("模型文件中" + name + "的个数不对");
    std::vector<double> numbers;
    for (const Json& v : value) numbers.push_back(finite(v, name));
    return numbers;
}

/// The applicability domain: the standardisation, the inverted ridge matrix (p × p, row
/// after row), the training rows' largest leverage and, for compositions, their total.
ApplicabilityDomain readDomain(const Json& object, std::size_t features) {
    if (!object.is_object()) refuse("模型文件中domain不是对象");
    const std::string owner = "domain的";
    ApplicabilityDomain domain;
    domain.mean = finiteList(required(object, "mean", owner), owner + "mean", features);
    domain.deviation = finiteList(required(object, "deviation", owner), owner + "deviation", features);
    for (const double d : domain.deviation)
        if (!(d > 0.0)) refuse("模型文件中domain的deviation不是正数");
    domain.inverse = finiteList(required(object, "inverse", owner), owner + "inverse", features * features);
    domain.maxLeverage = finite(required(object, "max_leverage", owner), owner + "max_leverage");
    domain.featureTotal = optionalNumber(object, "feature_total");
    if (domain.featureTotal && !std::isfinite(*domain.featureTotal)) refuse("模型文件中domain的feature_total不是有限数");
    if (const Json* spread = present(object, "total_spread")) domain.totalSpread = finite(*spread, owner + "total_spread");
    return domain;
}

SavedModel readModel(const Json& root) {
    // The version first: a later layout may differ in any other field.
    const std::uint64_t version =
        integer(required(root, "format_version"), "format_version", 1, std::numeric_limits<std::uint64_t>::max());
    if (version > static_cast<std::uint64_t>(kSavedModelFormatVersion)) {
        refuse("模型文件版本过新（版本" + std::to_string(version) + "，本程序只能读取版本" +
               std::to_string(kSavedModelFormatVersion) + "及以前的）");
    }
    SavedModel model;
    model.programVersion = optionalText(root, "program_version");
    model.property = text(required(root, "property"), "property");
    model.dataFile = optionalText(root, "data_file");
    model.rows = optionalInteger<std::int64_t>(root, "rows", 0);
    model.startColumn = optionalInteger<std::int32_t>(root, "start_col", 1);
    if (const Json* excluded = present(root, "excluded")) {
        for (const Json& name : array(*excluded, "excluded")) model.excluded.push_back(text(name, "excluded中的名称"));
    }
    if (const Json* rows = present(root, "excluded_rows")) {
        for (const Json& row : array(*rows, "excluded_rows")) {
            model.excludedRows.push_back(static_cast<std::int64_t>(
                integer(row, "excluded_rows中的行序号", 1, std::numeric_limits<std::int64_t>::max())));
        }
    }
    const Json& features = array(required(root, "features"), "features");
    for (std::size_t i = 0; i < features.size(); ++i) {
        const std::string owner = "第" + std::to_string(i + 1) + "个特征的";
        const Json& feature = features[i];
        if (!feature.is_object()) refuse("模型文件中features的第" + std::to_string(i + 1) + "项不是对象");
        model.features.push_back(text(required(feature, "name", owner), owner + "name"));
        model.coefficients.push_back(number(required(feature, "coef", owner), owner + "coef"));
        model.featureMin.push_back(number(required(feature, "min", owner), owner + "min"));
        model.featureMax.push_back(number(required(feature, "max", owner), owner + "max"));
    }
    model.intercept = number(required(root, "intercept"), "intercept");
    model.lambda = number(required(root, "lambda"), "lambda");
    model.r2 = number(required(root, "r2"), "r2");
    model.mse = number(required(root, "mse"), "mse");
    model.rmse = number(required(root, "rmse"), "rmse");
    model.cvR2 = optionalNumber(root, "cv_r2");
    model.cvRmse = optionalNumber(root, "cv_rmse");
    model.lambdaOneSe = optionalNumber(root, "lambda_1se");
    // Version 1 kept no fold models: such a file predicts without intervals.
    if (const Json* folds = present(root, "folds")) model.folds = readFolds(*folds, model.features.size());
    if (const Json* domain = present(root, "domain")) model.domain = readDomain(*domain, model.features.size());
    if (const Json* unit = present(root, "unit")) {
        model.unit = unitOfKey(text(*unit, "unit"));
        if (!model.unit) refuse("模型文件中unit既不是wt也不是mol");
    }
    return model;
}

/// The 1-based line of the byte at 1-based position `byte`.
std::size_t lineOfByte(std::string_view bytes, std::size_t byte) {
    const std::string_view before = bytes.substr(0, byte == 0 ? 0 : byte - 1);
    return 1 + static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
}

}  // namespace

std::size_t savedModelJsonBytes(const SavedModel& model) {
    // Per number: its node, its place on the freeing stack, and its text, indent included,
    // twice while the text grows.
    constexpr std::size_t kPerNumber = sizeof(OrderedJson) * 2 + 2 * 32;
    std::size_t numbers = 4 * model.coefficients.size();  // with the ranges and their rounding
    // The inverse is text only, a batch at a time (its pieces and the part written).
    if (model.domain) numbers += model.domain->mean.size() * 2 + 2 * inverseBatchNumbers();
    std::size_t foldNumbers = 0;  // one fold a line, each freed before the next
    for (const FoldModel& fold : model.folds)
        foldNumbers = std::max(foldNumbers, fold.coefficients.size() + fold.absResiduals.size());
    return (numbers + foldNumbers) * kPerNumber;
}

SavedModelJsonParts::SavedModelJsonParts(const SavedModel& model) {
    OrderedJson features = OrderedJson::array();
    for (std::size_t i = 0; i < model.features.size(); ++i) {
        features.push_back({{"name", model.features[i]},
                            {"coef", jsonNumber(perFeature(model.coefficients, i))},
                            {"min", jsonNumber(perFeature(model.featureMin, i))},
                            {"max", jsonNumber(perFeature(model.featureMax, i))}});
    }
    OrderedJson json = {
        {"format", kFormatTag},
        {"format_version", kSavedModelFormatVersion},
        {"program_version", model.programVersion},
        {"property", model.property},
        {"data_file", model.dataFile},
        {"rows", jsonOptional(model.rows)},
        {"start_col", jsonOptional(model.startColumn)},
        {"excluded", model.excluded},
        {"features", std::move(features)},
        {"intercept", jsonNumber(model.intercept)},
        {"lambda", jsonNumber(model.lambda)},
        {"r2", jsonNumber(model.r2)},
        {"mse", jsonNumber(model.mse)},
        {"rmse", jsonNumber(model.rmse)},
        {"cv_r2", jsonOptional(model.cvR2)},
        {"cv_rmse", jsonOptional(model.cvRmse)},
        {"lambda_1se", jsonOptional(model.lambdaOneSe)},
    };
    // Only a fit that left out rows names them, so a file of one that took all reads as before.
    if (!model.excludedRows.empty()) json["excluded_rows"] = model.excludedRows;
    // Only a model that keeps a domain writes one, so a model without reads as before.
    if (model.domain) json["domain"] = domainJson(*model.domain);
    // Likewise the unit: absent when nobody said which it is.
    if (model.unit) json["unit"] = std::string(unitKey(*model.unit));
    // Doubles are written as the shortest text that reads back to the same value (at
    // most 17 significant digits); text that is not UTF-8 gets U+FFFD instead of an
    // exception.
    constexpr auto kReplace = OrderedJson::error_handler_t::replace;
    std::string text = json.dump(2, ' ', false, kReplace);
    // Where the inverse goes; keys are written unescaped only as keys: within a string
    // their quotes are \".
    constexpr std::string_view kEmptyInverse = "\"inverse\": []";
    const bool withInverse = model.domain && !model.domain->inverse.empty();
    const std::size_t inverseAt =
        withInverse ? text.find(kEmptyInverse, text.find("\"domain\": {")) + kEmptyInverse.size() - 2 : 0;
    // The fold models last, one a line: a residual then costs its digits and a comma,
    // where a number a line would add a line end and ten spaces of indent.
    text.erase(text.size() - 2);  // "\n}"
    text += ",\n  \"folds\": [";
    for (std::size_t f = 0; f < model.folds.size(); ++f) {
        const FoldModel& fold = model.folds[f];
        OrderedJson slopes = OrderedJson::array();
        for (std::size_t j = 1; j < fold.coefficients.size(); ++j) slopes.push_back(jsonNumber(fold.coefficients[j]));
        // The residuals, one per held-out sample, go between the brackets of the last key.
        const OrderedJson line = {{"intercept", jsonNumber(fold.coefficients.empty() ? 0.0 : fold.coefficients[0])},
                                  {"coef", std::move(slopes)},
                                  {"abs_residuals", OrderedJson::array()}};
        const std::string lineText = line.dump(-1, ' ', false, kReplace);  // …"abs_residuals":[]}
        text += f == 0 ? "\n    " : ",\n    ";
        text.append(lineText, 0, lineText.size() - 2);
        formatNumbers(fold.absResiduals, 0, fold.absResiduals.size(), "", ",", pieces_);
        for (const std::string& piece : pieces_) text += piece;
        text.append(lineText, lineText.size() - 2);
    }
    text += model.folds.empty() ? "]\n}\n" : "\n  ]\n}\n";
    if (!withInverse) {
        head_ = std::move(text);
        return;
    }
    head_ = text.substr(0, inverseAt);
    tail_ = text.substr(inverseAt + 2);
    inverse_ = &model.domain->inverse;
}

bool SavedModelJsonParts::addNext(OutputText& out) {
    if (!head_.empty()) {
        out << head_;
        std::string().swap(head_);
        return inverse_ != nullptr;
    }
    if (inverse_ && nextNumber_ < inverse_->size()) {
        const std::size_t last = std::min(inverse_->size(), nextNumber_ + inverseBatchNumbers());
        formatNumbers(*inverse_, nextNumber_, last, "[\n      ", ",\n      ", pieces_);
        for (const std::string& piece : pieces_) out << piece;
        nextNumber_ = last;
        if (last == inverse_->size()) out << "\n    ]";
        return true;
    }
    out << tail_;
    std::string().swap(tail_);
    return false;
}

std::string savedModelJson(const SavedModel& model) {
    SavedModelJsonParts parts(model);
    OutputText text;
    while (parts.addNext(text)) {
    }
    return std::string(text.text());
}

bool looksLikeJson(std::string_view bytes) {
    constexpr std::string_view kByteOrderMark = "\xef\xbb\xbf";
    if (bytes.starts_with(kByteOrderMark)) bytes.remove_prefix(kByteOrderMark.size());
    const std::size_t first = bytes.find_first_not_of(" \t\r\n");
    return first != std::string_view::npos && bytes[first] == '{';
}

SavedModelRead parseSavedModelJson(std::string_view bytes) {
    Json root;
    try {
        root = Json::parse(bytes.begin(), bytes.end());
    } catch (const Json::parse_error& error) {
        return {std::nullopt, "模型文件第" + std::to_string(lineOfByte(bytes, error.byte)) + "行无法读取（不是有效的JSON）"};
    } catch (const Json::exception&) {
        // The parser's only other refusal: a number beyond the range of a double.
        return {std::nullopt, "模型文件中有数值不是有限数"};
    }
    const Json* format = root.is_object() ? field(root, "format") : nullptr;
    if (!format || *format != kFormatTag) return {std::nullopt, std::string(kNotAModelFile)};
    try {
        return {readModel(root), {}};
    } catch (const Refusal& refusal) {
        return {std::nullopt, refusal.message};
    }
}

}  // namespace matfit
