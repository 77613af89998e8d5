#include "cli/cli_predict.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "qt_support/qt_text.h"
#include "cli/cli_report.h"
#include "engine/commands/predict_command.h"

namespace matfit::cli {
namespace {

nlohmann::json toJson(const PredictOptions& options, const PredictResult& result, const TextCodec& codec) {
    nlohmann::json predictions = nlohmann::json::array();
    for (std::size_t i = 0; i < result.recipes.size(); ++i) {
        const RecipePrediction& recipe = result.recipes[i];
        nlohmann::json entry = {{"row", i + 1}, {"predicted", recipe.value}, {"out_of_range", recipe.outOfRange}};
        // No interval: no keys. An unbounded end: null, as JSON has no infinity.
        if (recipe.interval) {
            const auto bound = [](double value) { return std::isfinite(value) ? nlohmann::json(value) : nlohmann::json(); };
            entry["lower"] = bound(recipe.interval->lower);
            entry["upper"] = bound(recipe.interval->upper);
        }
        // No domain in the model: no key.
        if (!recipe.domain.empty()) entry["domain"] = recipe.domain;
        predictions.push_back(std::move(entry));
    }
    nlohmann::json json = {
        {"model", codec.shownPath(options.modelPath)},
        {"recipes", codec.shownPath(options.recipesPath)},
        {"n_recipes", result.recipes.size()},
        {"n_out_of_range", result.outOfRangeCount},
        {"n_out_of_domain", result.outOfDomainCount},
        {"level", result.level ? nlohmann::json(static_cast<double>(*result.level) / kLevelScale) : nlohmann::json()},
        {"predictions", predictions},
        {"prediction_file", nullptr},
    };
    for (const WrittenFile& file : result.files) {
        if (file.status == WriteStatus::Written) json["prediction_file"] = file.path.shown;
    }
    return json;
}

}  // namespace

int runPredict(const PredictOptions& options, std::ostream& out, std::ostream& err) {
    const TextCodec& codec = qtTextCodec();
    const CliReport report(options.json, options.quiet, out, err);
    const ModelFileResult opened = openModelFile(options.modelPath, codec);
    report.print(opened.log);
    if (!opened.ok()) return report.finish(opened);
    const PredictResult predicted = predictRecipes(*opened.model, {options.recipesPath, options.outDir}, codec, options.level);
    report.print(predicted.log);
    // The predictions are made even when their file cannot be written.
    if (!predicted.recipes.empty()) report.printJson(toJson(options, predicted, codec).dump(2));
    return report.finish(predicted);
}

}  // namespace matfit::cli
