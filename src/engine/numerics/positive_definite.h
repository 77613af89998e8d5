#pragma once
// The dense symmetric positive definite work of wide data (thousands of features) on
// every core: OpenBLAS runs each call on its calling thread (blas_threads.h), so the
// large products, solves and inverses here are cut into blocks that threads of our own
// hand to BLAS and LAPACK side by side. Results agree with one call on the whole up to
// rounding, not to the bit.
#include <cstddef>
#include <vector>

namespace matfit {

/// ZᵀZ of the n × p row-major `z`: its lower triangle, row-major p × p (the upper one
/// left zero). Square tiles of the triangle, each a BLAS product over every row.
std::vector<double> gramOfRows(const std::vector<double>& z, std::size_t n, std::size_t p);

/// For A = UᵀU, `factor` holding U (upper triangle, column-major p × p, as LAPACK's
/// dpotrf 'U' leaves it): xᵀA⁻¹x = |U⁻ᵀx|² of every row x of the n × p row-major `rows`,
/// which the triangular solves overwrite.
std::vector<double> inverseQuadraticForms(const std::vector<double>& factor, std::size_t p, std::vector<double> rows,
                                          std::size_t n);

/// A⁻¹, p × p, row-major and symmetric to the bit (the upper triangle of the solves,
/// mirrored), from the factor as above: A X = I solved in blocks of columns.
std::vector<double> inverseFromFactor(const std::vector<double>& factor, std::size_t p);

}  // namespace matfit
