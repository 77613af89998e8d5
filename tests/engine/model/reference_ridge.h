#pragma once
// The fit and the λ search written step by step with the plain matrix operations: a
// copy of every matrix, DᵀD by the generic product, a fresh model per fold and
// candidate. Slow, but obviously right; the engine's fast path must agree with it to
// the bit.
#include <vector>

#include "engine/model/lambda_search.h"
#include "engine/model/ridge_reg.h"

namespace matfit::test {

bool referenceFit(RidgeReg& model, const Matrix& x, const std::vector<double>& y, double lambda);

/// The chosen λ and every candidate's score (the held-out predictions are not made).
LambdaSearch referenceSearchLambda(const Matrix& x, const std::vector<double>& y, int k, double lambdaLo,
                                   double lambdaHi, int steps);

}  // namespace matfit::test
