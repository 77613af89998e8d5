#include "engine/numerics/matrix.h"

#include <cmath>
#include <cstddef>

#include "engine/platform/vector_clones.h"
#include "engine/text/diagnostics.h"

namespace matfit {
namespace {

std::size_t columnCount(const Matrix& m) { return m.empty() ? 0 : m.front().size(); }

}  // namespace

MATFIT_VECTOR_CLONES
Matrix matMultiply(const Matrix& a, const Matrix& b) {
    const std::size_t aCols = columnCount(a);
    if (a.empty() || b.empty() || aCols != b.size()) {
        diagErr() << "[错误] 矩阵乘法维度不匹配：A(" << a.size() << "×" << aCols << "), B(" << b.size() << "×"
                  << columnCount(b) << ")";
        return {};
    }
    const std::size_t bCols = columnCount(b);
    Matrix c(a.size(), std::vector<double>(bCols, 0.0));
    for (std::size_t i = 0; i < a.size(); ++i) {
        for (std::size_t j = 0; j < bCols; ++j) {
            for (std::size_t k = 0; k < aCols; ++k) {
                c[i][j] += a[i][k] * b[k][j];
            }
        }
    }
    return c;
}

Matrix matTranspose(const Matrix& a) {
    if (a.empty()) return {};
    const std::size_t cols = columnCount(a);
    Matrix t(cols, std::vector<double>(a.size(), 0.0));
    for (std::size_t i = 0; i < a.size(); ++i) {
        for (std::size_t j = 0; j < cols; ++j) {
            t[j][i] = a[i][j];
        }
    }
    return t;
}

Matrix matIdentity(int n) {
    const std::size_t size = n > 0 ? static_cast<std::size_t>(n) : 0;
    Matrix m(size, std::vector<double>(size, 0.0));
    for (std::size_t i = 0; i < size; ++i) m[i][i] = 1.0;
    return m;
}

// The eliminations step along rows in vector lanes; each value still takes the same
// operations in the same order.
MATFIT_VECTOR_CLONES
std::optional<Matrix> matInverse(const Matrix& a) {
    constexpr double kTolerance = 1e-12;
    if (a.empty() || columnCount(a) != a.size()) {
        diagErr() << "[错误] 矩阵必须是方阵才能求逆";
        return std::nullopt;
    }
    const std::size_t n = a.size();
    Matrix g(n, std::vector<double>(2 * n, 0.0));
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = 0; j < n; ++j) g[i][j] = a[i][j];
        g[i][n + i] = 1.0;
    }
    for (std::size_t j = 0; j < n; ++j) {
        const double pivot = g[j][j];
        if (std::fabs(pivot) < kTolerance) {
            diagErr() << "[错误] 矩阵奇异（行列式为0），无法求逆";
            return std::nullopt;
        }
        for (double& v : g[j]) v /= pivot;
        for (std::size_t k = 0; k < n; ++k) {
            if (k == j) continue;
            const double t = g[k][j];
            if (std::fabs(t) > kTolerance) {
                for (std::size_t c = 0; c < 2 * n; ++c) g[k][c] -= g[j][c] * t;
            }
        }
    }
    Matrix inverse(n, std::vector<double>(n, 0.0));
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = 0; j < n; ++j) inverse[i][j] = g[i][n + j];
    }
    return inverse;
}

}  // namespace matfit
