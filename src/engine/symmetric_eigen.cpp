#include "engine/symmetric_eigen.h"

#include <lapacke.h>

#include <algorithm>
#include <cmath>

namespace matfit {

std::optional<SymmetricEigen> symmetricEigen(std::vector<double> matrix, std::size_t order) {
    if (order == 0 || matrix.size() != order * order) return std::nullopt;
    if (!std::all_of(matrix.begin(), matrix.end(), [](double v) { return std::isfinite(v); })) return std::nullopt;
    SymmetricEigen eigen{order, std::vector<double>(order), {}};
    const auto n = static_cast<lapack_int>(order);
    // Divide and conquer: the fastest of LAPACK's symmetric eigensolvers when every
    // eigenvector is wanted.
    if (LAPACKE_dsyevd(LAPACK_COL_MAJOR, 'V', 'U', n, matrix.data(), n, eigen.values.data()) != 0) return std::nullopt;
    eigen.vectors = std::move(matrix);
    return eigen;
}

}  // namespace matfit
