#include "engine/numerics/positive_definite.h"

#include <cblas.h>
#include <lapacke.h>

#include <algorithm>
#include <utility>

#include "engine/numerics/parallel.h"
#include "engine/platform/available_memory.h"
#include "engine/platform/blas_threads.h"

namespace matfit {
namespace {

/// Columns (or rows) of a block one task hands to BLAS: large enough for BLAS's own
/// blocking to run at full speed, small enough that a few thousand features give every
/// core several tasks.
constexpr std::size_t kBlock = 192;

/// Threads that may call BLAS at once: all cores, unless an address-space limit leaves
/// room for fewer of the buffers OpenBLAS maps for each calling thread.
std::size_t blasCallers() {
    const std::size_t cost = blasBufferCost();
    if (cost == 0) return workerCount();
    const std::size_t available = availableMemory().value_or(0);
    return std::clamp<std::size_t>(available / 2 / cost, 1, workerCount());
}

std::size_t blocksOf(std::size_t size) { return (size + kBlock - 1) / kBlock; }

}  // namespace

std::vector<double> gramOfRows(const std::vector<double>& z, std::size_t n, std::size_t p) {
    std::vector<double> gram(p * p, 0.0);
    std::vector<std::pair<std::size_t, std::size_t>> tiles;  // (row block, column block ≤ it)
    for (std::size_t bi = 0; bi < blocksOf(p); ++bi)
        for (std::size_t bj = 0; bj <= bi; ++bj) tiles.emplace_back(bi, bj);
    const auto ld = static_cast<blasint>(p);
    parallelFor(
        tiles.size(), n * p * p,
        [&](std::size_t t) {
            const auto [bi, bj] = tiles[t];
            const std::size_t i0 = bi * kBlock, j0 = bj * kBlock;
            const auto rows = static_cast<blasint>(std::min(kBlock, p - i0));
            const auto columns = static_cast<blasint>(std::min(kBlock, p - j0));
            double* tile = gram.data() + i0 * p + j0;
            if (bi == bj) {
                cblas_dsyrk(CblasRowMajor, CblasLower, CblasTrans, rows, static_cast<blasint>(n), 1.0, z.data() + i0,
                            ld, 0.0, tile, ld);
            } else {
                cblas_dgemm(CblasRowMajor, CblasTrans, CblasNoTrans, rows, columns, static_cast<blasint>(n), 1.0,
                            z.data() + i0, ld, z.data() + j0, ld, 0.0, tile, ld);
            }
        },
        blasCallers());
    return gram;
}

std::vector<double> inverseQuadraticForms(const std::vector<double>& factor, std::size_t p, std::vector<double> rows,
                                          std::size_t n) {
    std::vector<double> forms(n, 0.0);
    const auto ld = static_cast<blasint>(p);
    // The rows, row-major n × p, are the columns of a column-major p × n matrix X: each
    // task solves Uᵀ Y = X for a block of them.
    parallelFor(
        blocksOf(n), n * p * p,
        [&](std::size_t block) {
            const std::size_t first = block * kBlock;
            const std::size_t count = std::min(kBlock, n - first);
            double* x = rows.data() + first * p;
            cblas_dtrsm(CblasColMajor, CblasLeft, CblasUpper, CblasTrans, CblasNonUnit, ld,
                        static_cast<blasint>(count), 1.0, factor.data(), ld, x, ld);
            for (std::size_t r = 0; r < count; ++r) {
                double sum = 0.0;
                for (std::size_t j = 0; j < p; ++j) sum += x[r * p + j] * x[r * p + j];
                forms[first + r] = sum;
            }
        },
        blasCallers());
    return forms;
}

std::vector<double> inverseFromFactor(const std::vector<double>& factor, std::size_t p) {
    // Column-major p × p: column k of the identity, solved, becomes column k of A⁻¹.
    std::vector<double> solved(p * p, 0.0);
    for (std::size_t k = 0; k < p; ++k) solved[k * p + k] = 1.0;
    const auto ld = static_cast<lapack_int>(p);
    parallelFor(
        blocksOf(p), p * p * p,
        [&](std::size_t block) {
            const std::size_t first = block * kBlock;
            const auto count = static_cast<lapack_int>(std::min(kBlock, p - first));
            LAPACKE_dpotrs_work(LAPACK_COL_MAJOR, 'U', ld, count, factor.data(), ld, solved.data() + first * p, ld);
        },
        blasCallers());
    // Column k column-major is row k row-major; entry (i, k), i ≤ k, holds for both.
    for (std::size_t k = 0; k < p; ++k)
        for (std::size_t i = 0; i < k; ++i) solved[i * p + k] = solved[k * p + i];
    return solved;
}

}  // namespace matfit
