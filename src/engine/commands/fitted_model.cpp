#include "engine/commands/fitted_model.h"

#include <filesystem>

#include "engine/commands/feature_columns.h"
#include "matfit_version.h"

namespace matfit {

std::optional<SavedModel> fittedModel(const RidgeReg& model, const FitResult& fit, const std::string& dataPath,
                                      const TextCodec& codec) {
    const std::vector<std::size_t> columns = model.fittedColumns();
    if (columns.empty() || model.coef.size() != columns.size() + 1) return std::nullopt;
    SavedModel saved;
    saved.property = codec.fileText(model.property_name);
    saved.intercept = model.coef[0];
    saved.coefficients.assign(model.coef.begin() + 1, model.coef.end());
    for (const std::size_t column : columns) {
        saved.features.push_back(columnName(model, column, codec));
        saved.featureMin.push_back(column < model.feature_min.size() ? model.feature_min[column] : 0.0);
        saved.featureMax.push_back(column < model.feature_max.size() ? model.feature_max[column] : 0.0);
    }
    saved.lambda = model.lambda;
    saved.r2 = model.r2;
    saved.mse = model.mse;
    saved.rmse = model.rmse;
    saved.cvR2 = fit.cvR2;
    saved.cvRmse = fit.cvRmse;
    saved.lambdaOneSe = fit.lambdaOneSe;
    saved.startColumn = model.start_col + 1;
    for (const std::int32_t column : model.excluded_columns)
        saved.excluded.push_back(columnName(model, static_cast<std::size_t>(column), codec));
    saved.dataFile = codec.shownPath(std::filesystem::path(dataPath).filename().string());
    saved.rows = model.n_samples;
    saved.programVersion = MATFIT_VERSION;
    return saved;
}

}  // namespace matfit
