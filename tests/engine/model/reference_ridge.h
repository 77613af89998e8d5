#pragma once
// The fit and the λ search written step by step with the plain matrix operations: a
// copy of every matrix, DᵀD by the generic product, a fresh fit per fold and
// candidate. Slow, but obviously right; the engine's fast path must agree with it to
// the bit.
#include <optional>
#include <vector>

#include "engine/model/lambda_search.h"
#include "engine/model/ridge_model.h"

namespace matfit::test {

/// The ridge fit of `y` on `x` at `lambda`; empty where fitRidge gives no model: input
/// that cannot be fitted, a singular system, no sample with a finite target and
/// prediction, or a coefficient that is not finite.
std::optional<RidgeFit> referenceFit(const Matrix& x, const std::vector<double>& y, double lambda);

/// The chosen λ and every candidate's score (the held-out predictions are not made).
LambdaSearch referenceSearchLambda(const Matrix& x, const std::vector<double>& y, int k, double lambdaLo,
                                   double lambdaHi, int steps);

}  // namespace matfit::test
