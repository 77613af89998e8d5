/*
 * Solves the fit by building the augmented normal system, eliminating below the diagonal with unit
 * pivots and substituting backwards, then measures R² and MSE on the same rows. The solution stays
 * in a local vector until the last check has passed, which is why a failure can leave the outputs
 * cleared.
 */
#include "legacy/least_squares.h"

#include <cmath>
#include <string>
#include <utility>

#include "engine/model/r_squared.h"
#include "engine/text/number_text.h"
#include "legacy/normal_equations.h"

namespace matfit {

bool solveLeastSquares(const Matrix& x, const std::vector<double>& y, std::vector<double>& coefficients, double& r2,
                       double& mse, const LegacyLog& log) {
    constexpr double kSingular = 1e-10;
    coefficients.clear();
    r2 = 0.0;
    mse = 0.0;
    const std::size_t n = x.size();
    const std::size_t p = featureCount(x);
    const std::size_t u = p + 1;
    // There are p + 1 unknowns: with 3 columns, 3 rows are refused and 4 accepted. An empty matrix
    // stops here too (0 >= 0), before the division by n.
    if (p >= n) {
        log.write("多元拟合失败：数据组数(" + std::to_string(n) + ") < 自变量数+1(" + std::to_string(u) + ")");
        return false;
    }
    if (y.size() != n) {
        log.write("多元拟合失败：性质值数量与数据组数不匹配");
        return false;
    }

    Matrix m = augmentedNormalSystem(x, p, y);
    // Forward elimination with partial pivoting: O(u³).
    for (std::size_t k = 0; k < u; ++k) {
        pivotRowIntoPlace(m, k);
        const double pivot = m[k][k];
        if (std::fabs(pivot) < kSingular) {
            log.write("多元拟合失败：矩阵奇异，可能存在多重共线性");
            return false;
        }
        // Scaling the pivot row makes its diagonal 1, so the back substitution below needs no
        // division.
        for (std::size_t c = k; c <= u; ++c) m[k][c] /= pivot;
        for (std::size_t r = k + 1; r < u; ++r) {
            const double f = m[r][k];
            for (std::size_t c = k; c <= u; ++c) m[r][c] -= f * m[k][c];
        }
    }
    std::vector<double> solution(u, 0.0);
    for (std::size_t r = u; r-- > 0;) {
        double value = m[r][u];
        for (std::size_t c = r + 1; c < u; ++c) value -= m[r][c] * solution[c];
        solution[r] = value;
    }

    const ResidualSums sums = residualSums(x, y, solution);
    if (std::fabs(sums.ssTot) < kSingular) {
        log.write("多元拟合失败：性质值无波动（ssTot=0）");
        return false;
    }
    coefficients = std::move(solution);
    r2 = rSquared(sums.ssRes, sums.ssTot);
    mse = sums.ssRes / static_cast<double>(n);
    log.write("多元线性拟合完成：R²=" + formatFixed(r2, 6) + "，MSE=" + formatFixed(mse, 8));
    return true;
}

}  // namespace matfit
