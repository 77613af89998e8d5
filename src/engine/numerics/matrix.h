#pragma once
// Dense matrices as a vector of rows. The column count is the first row's length;
// every operation assumes all rows are that long. Failures write one diagnostic
// line and give an empty result; nothing throws for bad dimensions.
#include <optional>
#include <vector>

namespace matfit {

using Matrix = std::vector<std::vector<double>>;

/// A·B with plain loops, summing k in ascending order: O(rows(A)·cols(A)·cols(B)).
/// Empty when either operand is empty or cols(A) != rows(B).
Matrix matMultiply(const Matrix& a, const Matrix& b);

/// Aᵀ; empty for an empty A.
Matrix matTranspose(const Matrix& a);

/// n × n identity.
Matrix matIdentity(int n);

/// Gauss–Jordan inverse without row exchanges, pivot tolerance 1e-12 (a pivot of
/// exactly 1e-12 is accepted). None for a non-square or singular A.
std::optional<Matrix> matInverse(const Matrix& a);

}  // namespace matfit
