#include "engine/numerics/shifted_solve.h"

#include <lapacke.h>

#include <algorithm>
#include <cmath>

namespace matfit {
namespace {

bool allFinite(const std::vector<double>& values) {
    return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

// The *_work forms skip LAPACKE's own scan for NaN: the values were checked once above.

/// The Cholesky solve of (A + λI)x = b; empty when A + λI is not positive definite.
std::vector<double> choleskySolve(std::vector<double> a, std::size_t order, std::vector<double> b, double shift) {
    for (std::size_t i = 0; i < order; ++i) a[i * order + i] += shift;
    const auto n = static_cast<lapack_int>(order);
    if (LAPACKE_dposv_work(LAPACK_COL_MAJOR, 'U', n, 1, a.data(), n, b.data(), n) != 0) return {};
    return b;
}

/// Q·C or Qᵀ·C for the Q of a reduction to tridiagonal form.
bool applyReflectors(char trans, const std::vector<double>& reduced, const std::vector<double>& tau, lapack_int n,
                     lapack_int columns, double* c) {
    double size = 0.0;
    if (LAPACKE_dormtr_work(LAPACK_COL_MAJOR, 'L', 'U', trans, n, columns, reduced.data(), n, tau.data(), c, n, &size, -1) != 0)
        return false;
    std::vector<double> work(static_cast<std::size_t>(size));
    return LAPACKE_dormtr_work(LAPACK_COL_MAJOR, 'L', 'U', trans, n, columns, reduced.data(), n, tau.data(), c, n,
                               work.data(), static_cast<lapack_int>(work.size())) == 0;
}

}  // namespace

std::vector<std::vector<double>> solveShiftedSystems(std::vector<double> a, std::size_t order,
                                                     const std::vector<double>& b, const std::vector<double>& shifts) {
    std::vector<std::vector<double>> solutions(shifts.size());
    if (order == 0 || a.size() != order * order || b.size() != order || !allFinite(a) || !allFinite(b)) return solutions;
    if (shifts.size() == 1) {
        solutions[0] = choleskySolve(std::move(a), order, b, shifts[0]);
        return solutions;
    }
    const auto n = static_cast<lapack_int>(order);
    std::vector<double> diagonal(order), offDiagonal(std::max<std::size_t>(order, 2) - 1), tau(order);
    double size = 0.0;
    if (LAPACKE_dsytrd_work(LAPACK_COL_MAJOR, 'U', n, a.data(), n, diagonal.data(), offDiagonal.data(), tau.data(), &size,
                            -1) != 0)
        return solutions;
    std::vector<double> work(static_cast<std::size_t>(size));
    if (LAPACKE_dsytrd_work(LAPACK_COL_MAJOR, 'U', n, a.data(), n, diagonal.data(), offDiagonal.data(), tau.data(),
                            work.data(), static_cast<lapack_int>(work.size())) != 0)
        return solutions;
    // c = Qᵀb, then one column w_k = (T + λ_k I)⁻¹c per shift (zeros where T + λ_k I is
    // not positive definite), then x_k = Q·w_k for all columns at once.
    std::vector<double> projected = b;
    if (!applyReflectors('T', a, tau, n, 1, projected.data())) return solutions;
    std::vector<double> w(order * shifts.size(), 0.0);
    std::vector<char> solved(shifts.size(), 0);
    std::vector<double> d(order), e(offDiagonal.size());
    for (std::size_t k = 0; k < shifts.size(); ++k) {
        std::transform(diagonal.begin(), diagonal.end(), d.begin(), [&](double v) { return v + shifts[k]; });
        e = offDiagonal;
        double* column = w.data() + k * order;
        std::copy(projected.begin(), projected.end(), column);
        solved[k] = LAPACKE_dpttrf_work(n, d.data(), e.data()) == 0 &&
                    LAPACKE_dpttrs_work(LAPACK_COL_MAJOR, n, 1, d.data(), e.data(), column, n) == 0;
        if (!solved[k]) std::fill(column, column + order, 0.0);
    }
    if (!applyReflectors('N', a, tau, n, static_cast<lapack_int>(shifts.size()), w.data())) return solutions;
    for (std::size_t k = 0; k < shifts.size(); ++k) {
        const auto first = w.begin() + static_cast<std::ptrdiff_t>(k * order);
        if (solved[k]) solutions[k].assign(first, first + static_cast<std::ptrdiff_t>(order));
    }
    return solutions;
}

}  // namespace matfit
