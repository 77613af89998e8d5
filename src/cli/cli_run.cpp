#include "cli/cli_run.h"

#include <algorithm>
#include <vector>

#include <nlohmann/json.hpp>

#include <QFile>

#include "charts/cv_curve_chart.h"
#include "charts/offscreen_charts.h"
#include "qt_support/qt_text.h"
#include "cli/cli_report.h"
#include "engine/commands/bootstrap_command.h"
#include "engine/commands/chart_figures_command.h"
#include "engine/commands/export_command.h"
#include "engine/commands/feature_columns.h"
#include "engine/commands/fitted_model.h"
#include "engine/commands/fit_command.h"
#include "engine/commands/load_command.h"
#include "engine/commands/start_column.h"
#include "engine/commands/substitution_command.h"
#include "engine/data/row_selection.h"
#include "engine/model/model_checks.h"
#include "engine/platform/large_pages.h"

namespace matfit::cli {
namespace {

/// A run without --bootstrap has no refits to take intervals from.
const std::vector<std::vector<double>> kNoRefits;

/// How many samples the JSON lists as furthest off.
constexpr std::size_t kOutlierCount = 10;

/// Numbers in the JSON read with '.' whatever the user's locale.
const NumberSeparators kJsonSeparators{".", ","};

const char* jsonFileKey(OutputKind kind) {
    switch (kind) {
        case OutputKind::Model: return "model_file";
        case OutputKind::Residuals: return "residual_file";
        case OutputKind::ScatterChart: return "scatter_chart_file";
        case OutputKind::ResidualChart: return "residual_chart_file";
        case OutputKind::CvCurveChart: return "cv_curve_chart_file";
        case OutputKind::FullPrecisionModel: return "model_json_file";
        case OutputKind::Predictions: return "prediction_file";
        case OutputKind::SignedResidualChart: return "signed_residual_chart_file";
        case OutputKind::MolePercentFile:
        case OutputKind::WeightPercentFile: return "converted_file";
    }
    return "file";
}

QString qtPath(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

/// The chart images: the window's two charts, drawn by its drawing code, then the
/// cross-validation curve and the signed residuals; a chart with nothing to show is not drawn.
std::vector<OutputJob> chartImageJobs(const ChartFigures& figures, const Workspace& workspace, const FitResult& fit,
                                      const ChartLogFn& chartLog) {
    const auto status = [](bool saved) { return saved ? WriteStatus::Written : WriteStatus::Failed; };
    return {
        {OutputKind::ScatterChart,
         [&, status](const std::string& path) {
             if (!figures.hasScatter) return WriteStatus::NothingToDraw;
             return status(saveScatterChartImage(workspace.pairs(), fromAnsi(workspace.data->propertyName), qtPath(path),
                                                 chartLog));
         }},
        {OutputKind::ResidualChart,
         [&, status](const std::string& path) {
             if (figures.bins.counts.empty()) return WriteStatus::NothingToDraw;
             return status(
                 saveResidualChartImage(workspace.fit->rel_residuals, qtPath(path), ChartReport{chartLog, {}}));
         }},
        {OutputKind::CvCurveChart,
         [&, status](const std::string& path) {
             if (!hasCvCurve(fit.cv)) return WriteStatus::NothingToDraw;
             return status(saveCvCurveChartImage(fit.cv, fit.lambda, fit.lambdaOneSe, qtPath(path)));
         }},
        {OutputKind::SignedResidualChart,
         [&, status](const std::string& path) {
             if (!figures.signedResiduals.hasPoints) return WriteStatus::NothingToDraw;
             return status(saveSignedResidualChartImage(figures.signedResiduals, fromAnsi(workspace.data->propertyName),
                                                        qtPath(path)));
         }},
    };
}

/// The JSON report of a successful fit of `workspace`.
nlohmann::json toJson(const Workspace& workspace, const FitResult& fit, const ChartFigures& figures,
                      const ExportResult& exported) {
    const TextCodec& codec = workspace.codec;
    const DataSet& data = *workspace.data;
    const RidgeModel& model = workspace.fit->model;
    const ColumnSelection& columns = workspace.columns;
    nlohmann::json features = nlohmann::json::array();
    for (const std::size_t column : columns.fittedColumns(data.featureNames.size()))
        features.push_back(columnName(data, column, codec));
    nlohmann::json excluded = nlohmann::json::array();
    for (const std::int32_t column : columns.excluded_columns)
        excluded.push_back(columnName(data, static_cast<std::size_t>(column), codec));
    nlohmann::json excludedRows = nlohmann::json::array();
    for (const std::size_t row : workspace.excludedRows) excludedRows.push_back(row + 1);
    nlohmann::json cv = nlohmann::json::array();
    const auto orNull = [](const std::optional<double>& value) { return value ? nlohmann::json(*value) : nlohmann::json(); };
    for (const CvScore& score : fit.cv) {
        nlohmann::json folds = nlohmann::json::array();
        for (const auto& fold : score.folds) folds.push_back(orNull(fold));
        cv.push_back({{"lambda", score.lambda}, {"mse", orNull(score.mse)}, {"se", orNull(score.se)}, {"folds", folds}});
    }
    nlohmann::json outliers = nlohmann::json::array();
    for (const Outlier& o : largestResiduals(workspace.fit->y_true, workspace.fit->y_pred, kOutlierCount)) {
        outliers.push_back({{"row", workspace.sampleOfFitRow(o.row - 1) + 1},
                            {"true", o.actual},
                            {"predicted", o.predicted},
                            {"residual", o.residual},
                            {"rel_residual", o.relResidual}});
    }
    nlohmann::json json = {
        {"lambda", model.lambda},
        {"r2", model.r2},
        {"mse", model.mse},
        {"rmse", model.rmse},
        {"n_samples", model.n_samples},
        {"n_features", features.size()},
        {"start_col", columns.start_col + 1},
        {"property", codec.fileText(data.propertyName)},
        {"features", features},
        {"excluded", excluded},
        {"excluded_rows", excludedRows},
        {"coef", model.coef},
        {"cv", cv},
        {"lambda_1se", fit.lambdaOneSe},
        {"lambda_at_edge", fit.lambdaAtEdge},
        {"lambda_search", fit.lambdaGrid == LambdaGrid::Extended ? "extended" : "default"},
        {"cv_r2", fit.cvR2},
        {"cv_rmse", fit.cvRmse},
        {"composition",
         {{"constant_sum", fit.constantSum.has_value()},
          {"total", fit.constantSum ? nlohmann::json(fit.constantSum->total) : nlohmann::json()}}},
        {"outliers", outliers},
        // nlohmann::json writes NaN as null: an undefined line has no slope.
        {"scatter",
         {{"slope", figures.line.slope}, {"intercept", figures.line.intercept}, {"r2", figures.line.r2},
          {"lo", figures.range.lo}, {"hi", figures.range.hi}}},
        {"bins", {{"labels", figures.bins.labels}, {"counts", figures.bins.counts}, {"cumulative", figures.cumulative}}},
        {"signed_residuals",
         {{"rmse", figures.signedResiduals.rmse}, {"x_lo", figures.signedResiduals.x.lo},
          {"x_hi", figures.signedResiduals.x.hi}, {"y_lo", figures.signedResiduals.y.lo},
          {"y_hi", figures.signedResiduals.y.hi}, {"n_beyond_two_rmse", figures.signedResiduals.beyondBand.size()}}},
    };
    // Files that were not written are null, and so is the full-precision model when the
    // fit gave none to write.
    json[jsonFileKey(OutputKind::FullPrecisionModel)] = nullptr;
    for (const WrittenFile& file : exported.files) {
        json[jsonFileKey(file.kind)] =
            file.status == WriteStatus::Written ? nlohmann::json(file.path.shown) : nlohmann::json();
    }
    return json;
}

/// [[lo, hi], …], intercept first; null when no interval was found.
nlohmann::json intervalsJson(const CoefficientIntervals& intervals) {
    if (intervals.lo.empty()) return nullptr;
    nlohmann::json pairs = nlohmann::json::array();
    for (std::size_t j = 0; j < intervals.lo.size(); ++j) pairs.push_back({intervals.lo[j], intervals.hi[j]});
    return pairs;
}

/// The substitution effects against the reference component, each with its interval when
/// the bootstrap kept its refits.
nlohmann::json substitutionJson(const SubstitutionReport& report) {
    nlohmann::json effects = nlohmann::json::array();
    for (const SubstitutionRow& row : report.rows) {
        nlohmann::json effect = {{"component", row.component}, {"effect", row.effect}};
        if (row.interval) effect["interval"] = {row.interval->lo, row.interval->hi};
        effects.push_back(effect);
    }
    return {{"reference", report.components[report.reference]}, {"total", report.total}, {"effects", effects}};
}

}  // namespace

int exitCode(Outcome outcome) {
    switch (outcome) {
        case Outcome::Ok: return kExitOk;
        case Outcome::LoadFailed: return kExitLoadFailed;
        case Outcome::BadStartColumn:
        case Outcome::RaggedRows:
        case Outcome::NoFeatureLeft:
        case Outcome::MissingColumns: return kExitExtractionError;
        case Outcome::FitFailed: return kExitFitFailed;
        case Outcome::WriteFailed: return kExitWriteFailed;
        case Outcome::NothingToDraw: return kExitNothingToDraw;
        case Outcome::Cancelled: return kExitUsage;  // matfit-cli offers no way to cancel
        case Outcome::OutOfMemory: return kExitOutOfMemory;
    }
    return kExitUsage;
}

int runCli(const CliOptions& options, std::ostream& out, std::ostream& err) {
    if (options.bootstrapReplicates && *options.bootstrapReplicates < kMinBootstrapReplicates) {
        printLine(err, "--bootstrap: not an integer of at least " + std::to_string(kMinBootstrapReplicates) + ": " +
                           std::to_string(*options.bootstrapReplicates));
        return kExitUsage;
    }
    if (options.bootstrapReplicates && *options.bootstrapReplicates > kMaxBootstrapReplicates) {
        printLine(err, "--bootstrap: at most " + std::to_string(kMaxBootstrapReplicates) + " resamples: " +
                           std::to_string(*options.bootstrapReplicates));
        return kExitUsage;
    }
    const TextCodec& codec = qtTextCodec();
    const CliReport report(options.json, options.quiet, out, err);
    const auto print = [&](const std::vector<std::string>& lines) { report.print(lines); };
    const auto finish = [&](const CommandResult& result) { return report.finish(result); };

    Workspace workspace{.codec = codec};

    const LoadResult loaded = loadDataFile(workspace, options.dataPath);
    print(loaded.log);
    if (!loaded.ok()) return finish(loaded);
    const NamedColumns excluded =
        featureColumnsNamed(*workspace.data, options.excludedNames, codec, zeroBasedColumn(options.startColumn));
    if (!excluded.unknown.empty()) {
        report.error("--exclude: 没有名为“" + excluded.unknown + "”的特征列");
        return kExitUsage;
    }
    if (!excluded.beforeStart.empty()) {
        report.error("--exclude: 特征列“" + excluded.beforeStart + "”在特征开始列（第" +
                     std::to_string(options.startColumn) + "列）之前，本就不参与拟合");
        return kExitUsage;
    }
    ExcludedRows excludedRows;
    if (options.excludedRows) {
        RowListReading rows = readRowList(*options.excludedRows, workspace.data->rows.size());
        if (!rows.error.empty()) {
            report.error("--exclude-rows: " + rows.error);
            return kExitUsage;
        }
        excludedRows = std::move(rows.rows);
    }
    StepProgress progress;
    bool progressShown = false;
    if (options.progress && !options.json && !options.quiet) {
        progress = [&](int done, int total) {
            err << "\r拟合进度：" << done << "/" << total << std::flush;
            progressShown = true;
            return true;
        };
    }
    const FitResult fit = fitInPlace(workspace, options.startColumn, excluded.columns, progress, options.lambdaGrid,
                                     std::move(excludedRows));
    if (progressShown) err << std::endl;  // the lines after start on their own
    print(fit.log);
    if ((fit.outcome == Outcome::RaggedRows || fit.outcome == Outcome::BadStartColumn) && !fit.location.empty()) {
        CommandResult located = fit;
        located.reason += "：" + fit.location;
        return finish(located);
    }
    if (!fit.ok()) return finish(fit);
    // Refused before any file is written, as the other usage errors are.
    std::optional<std::size_t> substitutionReference;
    if (options.substitutionReference) {
        const std::optional<SubstitutionReport> main = substitutionReport(workspace, std::nullopt, kNoRefits);
        if (!main) {
            report.error("--substitution-reference: 各样本的特征之和不是同一总量，没有替代效应");
            return kExitUsage;
        }
        const auto& names = main->components;
        const auto found = std::find(names.begin(), names.end(), *options.substitutionReference);
        if (found == names.end()) {
            report.error("--substitution-reference: 没有名为“" + *options.substitutionReference + "”的参与拟合的特征列");
            return kExitUsage;
        }
        substitutionReference = static_cast<std::size_t>(found - names.begin());
    }

    const OutputPlace place{options.dataPath, options.outDir};
    std::optional<SavedModel> saved = fittedModel(workspace, fit, options.dataPath);
    if (saved && options.unit) saved->unit = options.unit;
    // The unit's key, for the JSON object; empty when the fit has none.
    const std::string unitName = saved && saved->unit ? std::string(unitKey(*saved->unit)) : std::string();
    // The resamples and the substitution effects read the rows; nothing else after the
    // fit does. Without resamples, a large data set's memory goes back to the system
    // here, before the files are written and the charts drawn. Only rows that all sum to
    // one total, as the fit found, have substitution effects: without, the walk over the
    // rows that would find it out again is spared.
    std::optional<SubstitutionReport> substitution;
    if (!options.bootstrapReplicates) {
        if (options.json && fit.constantSum) substitution = substitutionReport(workspace, substitutionReference, kNoRefits);
        workspace = withoutSampleValues(std::move(workspace));
        returnFreedHeapPages();
    }
    ExportResult exported = writeOutputFiles(place, modelFileJobs(workspace, std::move(saved)), codec);
    print(exported.log);
    const ChartFigures figures = chartFigures(workspace.pairs(), workspace.fit->rel_residuals, workspace.fit->model.rmse, kJsonSeparators);
    if (options.plots) {
        // The drawing's own lines come between the saved files' lines, as they happen.
        // Each image is put in place on its own, after the model files: a chart that
        // cannot be drawn (short of memory) never costs them.
        const ChartLogFn chartLog = [&](const QString& line) { print({line.toStdString()}); };
        for (OutputJob& job : chartImageJobs(figures, workspace, fit, chartLog)) {
            ExportResult chart = writeOutputFiles(place, {std::move(job)}, codec);
            print(chart.log);
            exported.append(std::move(chart));
        }
    }
    std::optional<BootstrapResult> bootstrap;
    if (options.bootstrapReplicates) {
        bootstrap = bootstrapCoefficients(workspace, *options.bootstrapReplicates);
        print(bootstrap->log);
    }
    if (options.json) {
        nlohmann::json json = toJson(workspace, fit, figures, exported);
        if (bootstrap) {
            json["coef_ci"] = intervalsJson(bootstrap->intervals);
            json["bootstrap_replicates"] = bootstrap->intervals.replicates;
        }
        if (bootstrap && fit.constantSum)
            substitution = substitutionReport(workspace, substitutionReference, bootstrap->intervals.refits);
        if (substitution) json["substitution"] = substitutionJson(*substitution);
        if (!unitName.empty()) json["unit"] = unitName;
        report.printJson(json.dump(2));
    }
    // A failed export outweighs the intervals; its reason comes last.
    if (bootstrap && !bootstrap->ok()) {
        if (exported.ok()) return finish(*bootstrap);
        report.error(bootstrap->reason);
    }
    return finish(exported);
}

}  // namespace matfit::cli
