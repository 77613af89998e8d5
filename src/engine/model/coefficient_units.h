#pragma once
// Ridge coefficients fitted on standardised data, expressed in the data's own units.
#include <vector>

namespace matfit {

/// Intercept first: slope_j = σy·β_j / σx_j and intercept = ȳ + β₀·σy − σy·Σ β_j·x̄_j / σx_j,
/// for standardised coefficients β (intercept first) fitted with feature means x̄ and
/// deviations σx and target mean ȳ and deviation σy. Empty when β does not hold one
/// coefficient per feature plus the intercept.
std::vector<double> dataUnitCoefficients(const std::vector<double>& beta, const std::vector<double>& xMean,
                                         const std::vector<double>& xStd, double yMean, double yStd);

}  // namespace matfit
