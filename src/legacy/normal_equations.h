#pragma once
// Pieces shared by the legacy least-squares and ridge solvers: the augmented normal
// system of a model with intercept, partial pivoting, and the residual sums of a fit.
#include <cstddef>
#include <vector>

#include "engine/numerics/matrix.h"

namespace matfit {

/// The columns of `rows`: the length of the first row, 0 when there is none.
std::size_t featureCount(const Matrix& rows);

/// [AᵀA | Aᵀy] for A with row i = [1, rows[i][0], …, rows[i][p − 1]]: u × (u + 1) with
/// u = p + 1, both triangles summed over all rows: O(n·u²). Values missing from a short
/// row count as 0. Expects one y per row.
Matrix augmentedNormalSystem(const Matrix& rows, std::size_t p, const std::vector<double>& y);

/// Moves the row with the largest |m[r][k]| among rows k … end into row k; the earliest
/// row wins ties.
void pivotRowIntoPlace(Matrix& m, std::size_t k);

struct ResidualSums {
    double ssRes = 0.0;  ///< Σ (y − ŷ)²
    double ssTot = 0.0;  ///< Σ (y − ȳ)²
};

/// The sums of the fit `coefficients` over `rows` and their targets `y` (one per row).
ResidualSums residualSums(const Matrix& rows, const std::vector<double>& y, const std::vector<double>& coefficients);

}  // namespace matfit
