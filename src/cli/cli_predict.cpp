#include "cli/cli_predict.h"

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
        predictions.push_back({{"row", i + 1}, {"predicted", recipe.value}, {"out_of_range", recipe.outOfRange}});
    }
    nlohmann::json json = {
        {"model", codec.shownPath(options.modelPath)},
        {"recipes", codec.shownPath(options.recipesPath)},
        {"n_recipes", result.recipes.size()},
        {"n_out_of_range", result.outOfRangeCount},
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
    const PredictResult predicted = predictRecipes(*opened.model, {options.recipesPath, options.outDir}, codec);
    report.print(predicted.log);
    // The predictions are made even when their file cannot be written.
    if (!predicted.recipes.empty()) report.printJson(toJson(options, predicted, codec).dump(2));
    return report.finish(predicted);
}

}  // namespace matfit::cli
