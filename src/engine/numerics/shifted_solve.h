#pragma once
// Solves of one symmetric system under many diagonal shifts, (A + λI)x = b, through
// LAPACK. A is reduced once to tridiagonal form, A = QTQᵀ (about a third of the work of
// an eigendecomposition); every λ then costs a tridiagonal solve, O(order), and the
// solutions are taken back through Q together, as one matrix product.
#include <cstddef>
#include <vector>

namespace matfit {

/// x_k with (A + shifts[k]·I)x_k = b for every k; x_k is empty where A + shifts[k]·I is
/// not positive definite (a singular ridge system). `a` is the order × order symmetric
/// matrix, of which only the lower triangle in row-major order is read (the same values
/// as the upper triangle in column-major order). All results are empty when `a` or `b`
/// holds a value that is not finite. A single shift takes a Cholesky factorisation of
/// A + λI instead, a quarter of the reduction's work.
std::vector<std::vector<double>> solveShiftedSystems(std::vector<double> a, std::size_t order,
                                                     const std::vector<double>& b, const std::vector<double>& shifts);

}  // namespace matfit
