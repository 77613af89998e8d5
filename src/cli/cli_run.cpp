#include "cli/cli_run.h"

#include <charconv>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include <nlohmann/json.hpp>

#include <QFile>

#include "app/charts/offscreen_charts.h"
#include "cli/text_codec.h"
#include "engine/chart_math.h"
#include "engine/diagnostics.h"
#include "engine/fit_command.h"
#include "engine/ridge_reg.h"

namespace matfit::cli {
namespace {

constexpr std::string_view kModelSuffix = "_模型.csv";
constexpr std::string_view kResidualSuffix = "_拟合残差.csv";
constexpr std::string_view kScatterSuffix = "_散点图.png";
constexpr std::string_view kResidualChartSuffix = "_残差分布图.png";

/// The data file's name plus `suffix`, beside the data file or in `outDir`.
std::string outputPath(const CliOptions& options, std::string_view suffix) {
    namespace fs = std::filesystem;
    const fs::path data(options.dataPath);
    const fs::path base = options.outDir ? fs::path(*options.outDir) / data.filename() : data;
    return fs::absolute(base).string() + utf8ToPath(suffix);
}

/// What the two charts show, as numbers: the scatter chart's fitted line and range and
/// the residual chart's bins (labels with '.' as decimal point).
nlohmann::json chartsJson(const RidgeReg& model, const std::vector<PredictionPair>& predictions, std::ostream& err) {
    const PredictionLine line = fitPredictionLine(predictions);
    const AxisRange range = commonAxisRange(predictions);
    const ResidualBins bins = binRelativeResiduals(model.rel_residuals, NumberSeparators{".", ","},
                                                   [&err](const std::string& text) { err << text << std::endl; });
    // nlohmann::json writes NaN as null: an undefined line has no slope.
    return {
        {"scatter", {{"slope", line.slope}, {"intercept", line.intercept}, {"r2", line.r2}, {"lo", range.lo},
                     {"hi", range.hi}}},
        {"bins", {{"labels", bins.labels}, {"counts", bins.counts}, {"cumulative", cumulativePercentages(bins.counts)}}},
    };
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
    int code = kExitOk;
    // Every file is attempted; one that fails does not stop the others.
    const auto report = [&](bool saved, const char* savedText, const char* failedText, const std::string& path) {
        if (saved) {
            log(savedText + pathToUtf8(path));
        } else {
            code = fail(failedText + pathToUtf8(path), kExitWriteFailed);
        }
    };
    report(model.exportModel(modelFile), "模型已保存:", "模型保存失败:", modelFile);
    report(model.exportResults(residualFile), "拟合残差已保存:", "拟合残差保存失败:", residualFile);
    if (options.plots) {
        const ChartLogFn chartLog = [&](const QString& line) { log(line.toStdString()); };
        const std::string scatterFile = outputPath(options, kScatterSuffix);
        const std::string residualChartFile = outputPath(options, kResidualChartSuffix);
        report(saveScatterChartImage(predictions, QString::fromStdString(gbkToUtf8(model.property_name)),
                                     QFile::decodeName(QByteArray::fromStdString(scatterFile)), chartLog),
               "散点图已保存:", "散点图保存失败:", scatterFile);
        const ChartReport chartReport{chartLog, [&](const QString& text) { err << text.toStdString() << std::endl; }};
        report(saveResidualChartImage(model.rel_residuals, QFile::decodeName(QByteArray::fromStdString(residualChartFile)),
                                      chartReport),
               "残差分布图已保存:", "残差分布图保存失败:", residualChartFile);
    }
    if (options.json && code == kExitOk) {
        nlohmann::json json = toJson(model, outcome, modelFile, residualFile);
        json.update(chartsJson(model, predictions, err));
        out << json.dump(2) << std::endl;
    }
    return code;
}

}  // namespace matfit::cli
