/*
 * Builds the normal system, brings up the pivot row before each elimination step and measures the
 * finished fit. The intercept comes first throughout, so feature j belongs to index j + 1.
 */
#include "legacy/normal_equations.h"

#include <cmath>
#include <numeric>
#include <utility>

#include "engine/numerics/linear_prediction.h"

namespace matfit {

std::size_t featureCount(const Matrix& rows) { return rows.empty() ? 0 : rows.front().size(); }

Matrix augmentedNormalSystem(const Matrix& rows, std::size_t p, const std::vector<double>& y) {
    const std::size_t u = p + 1;
    Matrix m(u, std::vector<double>(u + 1, 0.0));
    std::vector<double> a(u);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        a[0] = 1.0;
        for (std::size_t j = 0; j < p; ++j) a[j + 1] = j < rows[i].size() ? rows[i][j] : 0.0;
        for (std::size_t r = 0; r < u; ++r) {
            // A row [2] with y = 5 gives a = [1, 2] and adds [1, 2 | 5] and [2, 4 | 10].
            for (std::size_t c = 0; c < u; ++c) m[r][c] += a[r] * a[c];
            m[r][u] += a[r] * y[i];
        }
    }
    return m;
}

void pivotRowIntoPlace(Matrix& m, std::size_t k) {
    std::size_t best = k;
    // Rows above k are already reduced and stay where they are. A swap moves the right-hand side
    // along with its row and reorders equations, not unknowns, so the solution needs no
    // reordering.
    for (std::size_t r = k + 1; r < m.size(); ++r) {
        if (std::fabs(m[r][k]) > std::fabs(m[best][k])) best = r;
    }
    if (best != k) std::swap(m[best], m[k]);
}

ResidualSums residualSums(const Matrix& rows, const std::vector<double>& y, const std::vector<double>& coefficients) {
    // Needs at least one target; both solvers refuse empty data before calling.
    const double meanY = std::accumulate(y.begin(), y.end(), 0.0) / static_cast<double>(y.size());
    ResidualSums sums;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const double residual = y[i] - predictZeroPaddedRow(coefficients, rows[i]);
        sums.ssRes += residual * residual;
        sums.ssTot += (y[i] - meanY) * (y[i] - meanY);
    }
    return sums;
}

}  // namespace matfit
