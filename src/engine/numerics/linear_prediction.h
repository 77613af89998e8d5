#pragma once
// The value of a linear model with intercept at one row: c[0] + Σ c[j+1]·x[j], the
// terms added in feature order. The model, the predict command and the legacy tools predict
// through here; they differ only in what a row of another length gets, and each says
// which rule it takes by the function it calls.
#include <vector>

namespace matfit {

/// coefficients[0] + Σ coefficients[j + 1]·values[j] for j = 0 … coefficients.size() − 2,
/// in that order. `coefficients` is not empty; `values` holds one value per coefficient
/// after the intercept.
double linearPrediction(const std::vector<double>& coefficients, const double* values);

/// NaN unless `row` holds exactly one value per coefficient after the intercept (no
/// coefficients: NaN). The fitted model's rule: a row of another length belongs to
/// other data, so any number would be a wrong answer.
double predictExactRow(const std::vector<double>& coefficients, const std::vector<double>& row);

/// A value missing from a short row adds nothing and values past the last coefficient
/// are ignored; no coefficients give 0. The legacy tools' rule, as their normal
/// equations count a missing value as 0 too; fillPredictions follows it as well.
double predictZeroPaddedRow(const std::vector<double>& coefficients, const std::vector<double>& row);

}  // namespace matfit
