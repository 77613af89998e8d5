#pragma once
// The fit sequence shared by the window and matfit-cli: extraction from the start
// column, λ search, final fit and the prediction pairs, with the log lines the user
// sees. The window keeps its own flags; everything else happens here once.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/lambda_search.h"
#include "engine/matrix.h"
#include "engine/ridge_reg.h"

namespace matfit {

struct PredictionPair {
    double trueValue = 0.0;
    double predictedValue = 0.0;
};

/// Rebuilds `out`: one pair per row that has a target, predicted = c[0] + Σ c[j]·x[j−1].
/// Values missing from a short row count as 0; no coefficients give an empty list.
void fillPredictions(const std::vector<double>& y, const Matrix& x, const std::vector<double>& c,
                     std::vector<PredictionPair>& out);

/// Fixed search parameters of the fit command.
inline constexpr int kFitFolds = 5;
inline constexpr double kFitLambdaLo = 1e-6;
inline constexpr double kFitLambdaHi = 10.0;
inline constexpr int kFitLambdaSteps = 50;

/// One line for the user's log, UTF-8.
using LogFn = std::function<void(const std::string& line)>;

struct FitOutcome {
    bool succeeded = false;  ///< false: "拟合失败" was logged and `predictions` kept its content
    double lambda = 0.0;
    std::vector<CvScore> cv;  ///< one score per λ candidate
};

/// Sets start_col, extracts `featureRows` (throws what extractColumns throws), logs the
/// feature count, searches λ, fits `model` on all samples and rebuilds `predictions`.
/// A fit counts as failed when fit() returns false, no sample was valid, or a
/// coefficient is missing or not finite.
FitOutcome fitFromStartColumn(RidgeReg& model, std::int32_t startCol, Matrix& featureRows,
                              const std::vector<double>& targetValues, std::vector<PredictionPair>& predictions,
                              const LogFn& log);

/// The log line after a load: "数据已成功加载到网格！共N行数据，M个特征".
std::string loadedLogLine(std::size_t rows, std::size_t features);

}  // namespace matfit
