#include "engine/fit_command.h"

#include <algorithm>
#include <cmath>

#include "engine/number_text.h"

namespace matfit {
namespace {

bool allFinite(const std::vector<double>& values) {
    return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

}  // namespace

void fillPredictions(const std::vector<double>& y, const Matrix& x, const std::vector<double>& c,
                     std::vector<PredictionPair>& out) {
    out.clear();
    out.reserve(y.size());
    if (c.empty()) return;
    const std::size_t rows = std::min(x.size(), y.size());
    for (std::size_t i = 0; i < rows; ++i) {
        const auto& row = x[i];
        double predicted = c[0];
        for (std::size_t j = 1; j < c.size(); ++j) {
            if (j - 1 < row.size()) predicted += c[j] * row[j - 1];
        }
        out.push_back({y[i], predicted});
    }
}

FitOutcome fitFromStartColumn(RidgeReg& model, std::int32_t startCol, Matrix& featureRows,
                              const std::vector<double>& targetValues, std::vector<PredictionPair>& predictions,
                              const LogFn& log) {
    model.start_col = startCol;
    model.extractColumns(featureRows, startCol);
    log("特征数" + std::to_string(static_cast<std::int64_t>(model.feature_names.size()) - startCol));
    log("计算中...");
    log("找最优λ中......");

    FitOutcome outcome;
    outcome.lambda = crossValidateLambda(featureRows, targetValues, kFitFolds, kFitLambdaLo, kFitLambdaHi,
                                         kFitLambdaSteps, &outcome.cv);
    log("最优λ = " + formatFixed(outcome.lambda, 6));
    log("拟合中......");

    const bool fitted = model.fit(featureRows, targetValues, outcome.lambda);
    // A fit that produced no usable model must not be reported as one: no valid sample
    // (e.g. a "nan" in the data) or coefficients that are missing or not finite.
    if (!fitted || model.abs_residuals.empty() || model.coef.empty() || !allFinite(model.coef)) {
        log("拟合失败");
        return outcome;
    }
    fillPredictions(targetValues, featureRows, model.coef, predictions);
    log("拟合优度R² = " + formatFixed(model.r2, 6));
    log("MSE = " + formatFixed(model.mse, 6));
    log("RMSE = " + formatFixed(model.rmse, 6));
    outcome.succeeded = true;
    return outcome;
}

std::string loadedLogLine(std::size_t rows, std::size_t features) {
    return "数据已成功加载到网格！共" + std::to_string(rows) + "行数据，" + std::to_string(features) + "个特征";
}

}  // namespace matfit
