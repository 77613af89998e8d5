#pragma once
// A fitted model as a file keeps it for predicting new recipes: the full-precision JSON
// file written beside the model file (DATA.csv_模型.json), or the model file
// (DATA.csv_模型.csv) read back. All text here is UTF-8.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace matfit {

/// Layout version of the JSON file; a reader refuses a file of a later one.
inline constexpr int kSavedModelFormatVersion = 1;

struct SavedModel {
    std::string property;
    std::vector<std::string> features;   ///< in coefficient order
    double intercept = 0.0;
    std::vector<double> coefficients;    ///< data units, one per feature
    std::vector<double> featureMin;      ///< per feature: the smallest value the fit saw
    std::vector<double> featureMax;      ///< per feature: the largest value the fit saw
    /// The fit's figures; NaN when the file holds none (null in JSON, "nan" in a model file).
    double lambda = 0.0;
    double r2 = 0.0;
    double mse = 0.0;
    double rmse = 0.0;
    /// Cross-validation figures; empty when the file does not hold them (a model file).
    std::optional<double> cvR2;
    std::optional<double> cvRmse;
    std::optional<double> lambdaOneSe;
    std::optional<std::int32_t> startColumn;  ///< 1-based, as typed
    std::vector<std::string> excluded;        ///< names of the feature columns left out
    std::string dataFile;                     ///< the data file's name, without its folder
    std::optional<std::int64_t> rows;         ///< samples the fit used
    std::string programVersion;               ///< of the program that wrote the file
};

/// The JSON text of `model`, pretty-printed: each number as the shortest text that reads
/// back to the same double (at most 17 significant digits); a number that is not finite
/// as null. Names that are not UTF-8 get U+FFFD.
std::string savedModelJson(const SavedModel& model);

/// How reading a model file ended: the model, or one line saying what is wrong with it.
struct SavedModelRead {
    std::optional<SavedModel> model;
    std::string error;
};

/// Converts the GBK names of a model file to UTF-8; an empty one leaves them unchanged.
using GbkToUtf8 = std::function<std::string(std::string_view gbk)>;

/// Reads a JSON model file or a model file (told apart by their content, not by their
/// names). A model read has features with names that are non-empty and differ, and a
/// finite intercept, coefficients and ranges with min ≤ max; anything else gives no
/// model and one line (UTF-8) saying what is wrong. Never throws on bad content.
/// A path that is missing, unreadable or not a regular file (a directory, a FIFO) gives
/// "无法打开模型文件：<path>"; a file over 64 MiB is refused unread.
SavedModelRead readSavedModel(const std::string& path, const GbkToUtf8& gbkToUtf8);
/// The same from the file's bytes.
SavedModelRead parseSavedModel(std::string_view bytes, const GbkToUtf8& gbkToUtf8);

}  // namespace matfit
