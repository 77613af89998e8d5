#pragma once
// The prediction pairs of a fit and the fit command's fixed search parameters.
#include <vector>

#include "engine/numerics/matrix.h"

namespace matfit {

struct PredictionPair {
    double trueValue = 0.0;
    double predictedValue = 0.0;
};

/// One pair per row that has a target, predicted = c[0] + Σ c[j]·x[j−1]. Values missing
/// from a short row count as 0; no coefficients give an empty list. Throws std::bad_alloc
/// when memory runs out, so a caller that assigns the result keeps its old list then.
std::vector<PredictionPair> fillPredictions(const std::vector<double>& y, const Matrix& x,
                                            const std::vector<double>& c);

/// Fixed search parameters of the fit command.
inline constexpr int kFitFolds = 5;
inline constexpr double kFitLambdaLo = 1e-6;
inline constexpr double kFitLambdaHi = 10.0;
inline constexpr int kFitLambdaSteps = 50;

}  // namespace matfit
