#include "engine/commands/predict_command.h"

#include "engine/commands/out_of_memory.h"

#include <cmath>
#include <string_view>

#include "engine/commands/load_command.h"
#include "engine/data/data_flaws.h"
#include "engine/files/output_text.h"
#include "engine/numerics/linear_prediction.h"
#include "engine/text/float_text.h"
#include "engine/text/gbk_text.h"
#include "engine/data/data_set.h"
#include "engine/files/model_file.h"

namespace matfit {
namespace {

/// Header names are matched without the blanks a spreadsheet may leave around them.
std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::string joined(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) text += (text.empty() ? "" : "、") + name;
    return text;
}

/// A loaded recipe file: every header name (GBK) and every row's numbers, in file order.
struct Recipes {
    DataSet file;

    std::vector<std::string> names() const {
        std::vector<std::string> all = file.featureNames;
        all.push_back(file.propertyName);
        return all;
    }
    std::size_t size() const { return file.targets.size(); }
    /// Value `column` of row `row`; empty where the row has fewer numbers.
    std::optional<double> value(std::size_t row, std::size_t column) const {
        const std::vector<double>& leading = file.rows[row];
        if (column < leading.size()) return leading[column];
        if (column == leading.size()) return file.targets[row];
        return std::nullopt;
    }
};

template <class Result>
Result failed(Result result, Outcome outcome, const std::string& why) {
    result.outcome = outcome;
    result.log = {"预测失败", "原因：" + why};
    result.reason = "预测失败：" + why;
    return result;
}

/// One recipe's prediction and the model features (by index) outside their fitted range.
struct Predicted {
    double value = 0.0;
    std::vector<std::size_t> outOfRange;
};

/// The prediction file's text: the recipe's columns, then 预测值 and 超出范围, naming the
/// columns as the recipe file does.
OutputText predictionText(const Recipes& recipes, const std::vector<Predicted>& predicted,
                        const std::vector<std::size_t>& columnOfFeature) {
    const std::vector<std::string> names = recipes.names();
    OutputText text;
    for (std::size_t j = 0; j < names.size(); ++j) text << (j == 0 ? "" : ",") << names[j];
    text << gbk::kPredictionColumns;
    text.endLine();
    for (std::size_t i = 0; i < recipes.size(); ++i) {
        for (std::size_t j = 0; j < names.size(); ++j) {
            if (j > 0) text << ",";
            if (const auto v = recipes.value(i, j)) text << floatToStrGeneral(*v, 15, ".");
        }
        text << ",";
        text.fixed(predicted[i].value, 6) << ",";
        for (std::size_t k = 0; k < predicted[i].outOfRange.size(); ++k)
            text << (k == 0 ? "" : gbk::kNameSeparator) << names[columnOfFeature[predicted[i].outOfRange[k]]];
        text.endLine();
    }
    return text;
}


ModelFileResult readModelFile(const std::string& path, const TextCodec& codec) {
    ModelFileResult result;
    SavedModelRead read = readSavedModel(path, codec.fileTextToUtf8);
    if (!read.model) {
        result.outcome = Outcome::LoadFailed;
        result.log = {"读取模型失败", "原因：" + read.error};
        result.reason = "读取模型失败：" + read.error;
        return result;
    }
    result.log = {"已读取模型：" + codec.shownPath(path) + "（" + std::to_string(read.model->features.size()) + "个特征）"};
    result.model = std::move(read.model);
    return result;
}

PredictResult predictEachRecipe(const SavedModel& model, const OutputPlace& place, const TextCodec& codec) {
    PredictResult result;
    const Recipes recipes{readDataSet(place.dataPath, DataFileReading{})};
    if (recipes.file.status != LoadStatus::Loaded)
        return failed(std::move(result), Outcome::LoadFailed, whyNotLoaded(recipes.file.status));

    // Each model feature's column in the recipe file, by name.
    const std::vector<std::string> names = recipes.names();
    std::vector<std::size_t> columnOfFeature;
    std::vector<std::string> missing;
    std::vector<std::string> repeated;
    for (const std::string& feature : model.features) {
        std::vector<std::size_t> found;
        for (std::size_t j = 0; j < names.size(); ++j) {
            if (trimmed(codec.fileText(names[j])) == trimmed(feature)) found.push_back(j);
        }
        if (found.empty()) missing.push_back(feature);
        if (found.size() > 1) repeated.push_back(feature);
        columnOfFeature.push_back(found.empty() ? 0 : found.front());
    }
    if (!missing.empty()) return failed(std::move(result), Outcome::MissingColumns, "配方文件缺少模型的特征列：" + joined(missing));
    if (!repeated.empty()) {
        return failed(std::move(result), Outcome::MissingColumns, "配方文件中有多列同名，无法确定用哪一列：" + joined(repeated));
    }

    // The model's coefficients with the intercept first, as every linear prediction takes them.
    std::vector<double> coefficients{model.intercept};
    coefficients.insert(coefficients.end(), model.coefficients.begin(), model.coefficients.end());
    std::vector<Predicted> predicted(recipes.size());
    std::vector<double> row(model.features.size());
    for (std::size_t i = 0; i < recipes.size(); ++i) {
        for (std::size_t k = 0; k < model.features.size(); ++k) {
            const std::optional<double> x = recipes.value(i, columnOfFeature[k]);
            if (!x || !std::isfinite(*x)) {
                const std::string where = sampleLineText(recipes.file, i) + "第" + std::to_string(columnOfFeature[k] + 1) + "列（" +
                                          model.features[k] + "）";
                return failed(std::move(result), Outcome::RaggedRows,
                              where + (x ? "的值不是有限数（" + nonFiniteText(*x) + "）" : "没有数值"));
            }
            row[k] = *x;
            if (*x < model.featureMin[k] || *x > model.featureMax[k]) predicted[i].outOfRange.push_back(k);
        }
        predicted[i].value = linearPrediction(coefficients, row.data());
    }

    for (const Predicted& p : predicted) {
        RecipePrediction recipe{p.value, {}};
        for (const std::size_t k : p.outOfRange) recipe.outOfRange.push_back(model.features[k]);
        if (!recipe.outOfRange.empty()) ++result.outOfRangeCount;
        result.recipes.push_back(std::move(recipe));
    }
    result.log.push_back("预测完成：共" + std::to_string(result.recipes.size()) + "个配方，其中" +
                         std::to_string(result.outOfRangeCount) + "个有特征超出拟合数据的范围");
    const OutputText text = predictionText(recipes, predicted, columnOfFeature);
    ExportResult written = writeOutputFiles(
        place, {{OutputKind::Predictions, [&text](const std::string& path) {
                     return text.writeTo(path) ? WriteStatus::Written : WriteStatus::Failed;
                 }}},
        codec);
    result.log.insert(result.log.end(), written.log.begin(), written.log.end());
    result.outcome = written.outcome;
    result.reason = written.reason;
    result.files = std::move(written.files);
    return result;
}

}  // namespace

ModelFileResult openModelFile(const std::string& path, const TextCodec& codec) {
    return reportingOutOfMemory<ModelFileResult>("读取模型", 0, [&] { return readModelFile(path, codec); });
}

PredictResult predictRecipes(const SavedModel& model, const OutputPlace& place, const TextCodec& codec) {
    return reportingOutOfMemory<PredictResult>("预测新配方", 0, [&] { return predictEachRecipe(model, place, codec); });
}

}  // namespace matfit
