#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "engine/numerics/matrix.h"
#include "support/diag_capture.h"

namespace matfit {
namespace {

TEST(Matrix, MultiplySumsProductsOfRowsAndColumns) {
    const Matrix a{{1, 2, 3}, {4, 5, 6}};
    const Matrix b{{7, 8}, {9, 10}, {11, 12}};
    EXPECT_EQ(matMultiply(a, b), (Matrix{{58, 64}, {139, 154}}));
}

TEST(Matrix, MultiplyOfIncompatibleShapesIsEmptyAndNamesTheShapes) {
    test::DiagCapture diag;
    EXPECT_TRUE(matMultiply(Matrix{{1, 2, 3}, {4, 5, 6}}, Matrix{{1, 2, 3}, {4, 5, 6}}).empty());
    EXPECT_TRUE(matMultiply(Matrix{}, Matrix{{1}}).empty());
    ASSERT_EQ(diag.error.size(), 2u);
    EXPECT_EQ(diag.error[0], "[错误] 矩阵乘法维度不匹配：A(2×3), B(2×3)");
    EXPECT_EQ(diag.error[1], "[错误] 矩阵乘法维度不匹配：A(0×0), B(1×1)");
}

TEST(Matrix, TransposeAndIdentity) {
    EXPECT_EQ(matTranspose(Matrix{{1, 2, 3}, {4, 5, 6}}), (Matrix{{1, 4}, {2, 5}, {3, 6}}));
    EXPECT_TRUE(matTranspose(Matrix{}).empty());
    EXPECT_EQ(matIdentity(2), (Matrix{{1, 0}, {0, 1}}));
}

TEST(Matrix, InverseOfDiagonalMatrix) {
    EXPECT_EQ(matInverse(Matrix{{2, 0}, {0, 4}}), (Matrix{{0.5, 0}, {0, 0.25}}));
}

TEST(Matrix, InverseFailuresGiveNoMatrixAndNameTheReason) {
    struct Case {
        Matrix input;
        const char* message;
    };
    const Case cases[] = {
        {{{1, 2, 3}, {4, 5, 6}}, "[错误] 矩阵必须是方阵才能求逆"},
        {{}, "[错误] 矩阵必须是方阵才能求逆"},
        // No row exchanges: a zero leading pivot is singular even though the matrix is not.
        {{{0, 1}, {1, 0}}, "[错误] 矩阵奇异（行列式为0），无法求逆"},
        {{{1, 2}, {2, 4}}, "[错误] 矩阵奇异（行列式为0），无法求逆"},
    };
    for (const Case& c : cases) {
        test::DiagCapture diag;
        EXPECT_FALSE(matInverse(c.input).has_value());
        EXPECT_EQ(diag.error, std::vector<std::string>{c.message});
    }
}

TEST(Matrix, InverseToleranceIsExactAtOneTrillionth) {
    const std::optional<Matrix> inverse = matInverse(Matrix{{1e-12}});
    ASSERT_TRUE(inverse.has_value());
    EXPECT_DOUBLE_EQ((*inverse)[0][0], 1e12);
    test::DiagCapture diag;
    EXPECT_FALSE(matInverse(Matrix{{0.99e-12}}).has_value());
}

TEST(Matrix, NaNPivotIsNotCaughtAndSpreads) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::optional<Matrix> inverse = matInverse(Matrix{{nan, 0}, {0, 1}});
    ASSERT_TRUE(inverse.has_value());
    EXPECT_TRUE(std::isnan((*inverse)[0][0]));
}

}  // namespace
}  // namespace matfit
