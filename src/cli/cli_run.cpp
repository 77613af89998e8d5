#include "cli/cli_run.h"

#include <charconv>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/text_codec.h"
#include "engine/diagnostics.h"
#include "engine/fit_command.h"
#include "engine/ridge_reg.h"

namespace matfit::cli {
namespace {

constexpr std::string_view kModelSuffix = "_模型.csv";
constexpr std::string_view kResidualSuffix = "_拟合残差.csv";

/// The data file's name plus `suffix`, beside the data file or in `outDir`.
std::string outputPath(const CliOptions& options, std::string_view suffix) {
    namespace fs = std::filesystem;
    const fs::path data(options.dataPath);
    const fs::path base = options.outDir ? fs::path(*options.outDir) / data.filename() : data;
    return fs::absolute(base).string() + utf8ToPath(suffix);
}

nlohmann::json toJson(const RidgeReg& model, const FitOutcome& outcome, const std::string& modelFile,
                      const std::string& residualFile) {
    nlohmann::json features = nlohmann::json::array();
    for (std::size_t i = static_cast<std::size_t>(model.start_col); i < model.feature_names.size(); ++i) {
        features.push_back(gbkToUtf8(model.feature_names[i]));
    }
    nlohmann::json cv = nlohmann::json::array();
    for (const CvScore& score : outcome.cv) {
        cv.push_back({{"lambda", score.lambda}, {"mse", score.mse ? nlohmann::json(*score.mse) : nlohmann::json()}});
    }
    return {
        {"lambda", model.lambda},
        {"r2", model.r2},
        {"mse", model.mse},
        {"rmse", model.rmse},
        {"n_samples", model.n_samples},
        {"n_features", features.size()},
        {"start_col", model.start_col + 1},
        {"property", gbkToUtf8(model.property_name)},
        {"features", features},
        {"coef", model.coef},
        {"cv", cv},
        {"model_file", pathToUtf8(modelFile)},
        {"residual_file", pathToUtf8(residualFile)},
    };
}

}  // namespace

std::optional<std::int32_t> parseStartColumn(const std::string& text) {
    std::string_view digits(text);
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    std::int32_t value = 0;
    const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || result.ec != std::errc() || result.ptr != digits.data() + digits.size()) return std::nullopt;
    return value;
}

int runCli(const CliOptions& options, std::ostream& out, std::ostream& err) {
    DiagSink sink;
    sink.write = [&err, quiet = options.quiet](DiagChannel, const std::string& line) {
        if (!quiet) err << line << std::endl;
    };
    sink.decodeFileText = [](std::string_view bytes) { return gbkToUtf8(bytes); };
    const ScopedDiagSink diagnostics(std::move(sink));

    // Log lines go to standard output, except in JSON mode where standard output holds
    // only the JSON object and failures are reported on standard error.
    const auto log = [&](const std::string& line) {
        if (!options.json) out << line << std::endl;
    };
    const auto fail = [&](const std::string& line, int code) {
        (options.json ? err : out) << line << std::endl;
        return code;
    };

    RidgeReg model;
    Matrix featureRows;
    std::vector<double> targetValues;
    if (!model.loadCsv(options.dataPath, featureRows, targetValues, true)) return fail("加载失败", kExitLoadFailed);
    log(loadedLogLine(targetValues.size(), model.feature_names.size()));

    std::vector<PredictionPair> predictions;
    FitOutcome outcome;
    try {
        outcome = fitFromStartColumn(model, options.startColumn - 1, featureRows, targetValues, predictions, log);
    } catch (const std::exception& e) {
        err << e.what() << std::endl;
        return kExitExtractionError;
    }
    if (!outcome.succeeded) {
        if (options.json) err << "拟合失败" << std::endl;
        return kExitFitFailed;
    }

    const std::string modelFile = outputPath(options, kModelSuffix);
    const std::string residualFile = outputPath(options, kResidualSuffix);
    const bool modelSaved = model.exportModel(modelFile);
    const bool residualsSaved = model.exportResults(residualFile);
    int code = kExitOk;
    if (modelSaved) {
        log("模型已保存:" + pathToUtf8(modelFile));
    } else {
        code = fail("模型保存失败:" + pathToUtf8(modelFile), kExitWriteFailed);
    }
    if (residualsSaved) {
        log("拟合残差已保存:" + pathToUtf8(residualFile));
    } else {
        code = fail("拟合残差保存失败:" + pathToUtf8(residualFile), kExitWriteFailed);
    }
    if (options.json && code == kExitOk) out << toJson(model, outcome, modelFile, residualFile).dump(2) << std::endl;
    return code;
}

}  // namespace matfit::cli
