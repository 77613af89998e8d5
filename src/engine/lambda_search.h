#pragma once
// k-fold cross-validated choice of the ridge strength over an evenly spaced grid.
#include <optional>
#include <vector>

#include "engine/matrix.h"

namespace matfit {

/// Average held-out MSE of one λ candidate; empty when no fold could be fitted.
struct CvScore {
    double lambda = 0.0;
    std::optional<double> mse;
};

/// Splits rows in file order: fold f of k is the block [f·(m/k), (f+1)·(m/k)), the
/// last fold also takes the remainder rows.
void splitFold(const Matrix& x, const std::vector<double>& y, int fold, int k, Matrix& trainX,
               std::vector<double>& trainY, Matrix& testX, std::vector<double>& testY);

/// Tries λ_j = j·(hi − lo)/steps + lo for j = 0 … steps and returns the one with the
/// lowest average held-out MSE (ties keep the smaller λ). Invalid parameters give 0.1;
/// no valid fold at all gives lo. When `scores` is given it receives one entry per
/// candidate.
double crossValidateLambda(const Matrix& x, const std::vector<double>& y, int k, double lambdaLo, double lambdaHi,
                           int steps, std::vector<CvScore>* scores = nullptr);

}  // namespace matfit
