#pragma once
// Eigendecomposition of a symmetric matrix through LAPACK (dsyevd): the one dense
// factorisation the fit needs beyond its small solves.
#include <cstddef>
#include <optional>
#include <vector>

namespace matfit {

struct SymmetricEigen {
    std::size_t order = 0;
    std::vector<double> values;   ///< ascending
    /// Eigenvector j is column j: vectors[i + j·order] (LAPACK's column-major layout).
    std::vector<double> vectors;
};

/// The eigenvalues and eigenvectors of the symmetric `order` × `order` matrix `matrix`
/// (either triangle may be read; row- and column-major are the same matrix); empty
/// when LAPACK does not converge or the matrix holds a value that is not finite.
std::optional<SymmetricEigen> symmetricEigen(std::vector<double> matrix, std::size_t order);

}  // namespace matfit
