#pragma once
// The λ-independent part of a standardised ridge fit. Up to a hundred-odd coefficients
// it is the q × q normal equations, solved anew for every λ with results that match the
// plain step-by-step products to the bit. With more coefficients one solve per fold and
// candidate would dominate, so the system is diagonalised once and every λ then costs
// O(order²): either the Gram matrix of the standardised rows with the intercept
// eliminated, or, with more coefficients than rows (thousands of columns, a handful of
// recipes), the n × n kernel of those rows, which gives the same coefficients
// (β = Zᵀ(ZZᵀ + λI)⁻¹ys equals (ZᵀZ + λI)⁻¹Zᵀys) for a fraction of the work and memory.
// The diagonalised forms agree with the normal equations up to rounding.
#include <cstddef>
#include <optional>
#include <variant>
#include <vector>

#include "engine/normal_equations.h"
#include "engine/symmetric_eigen.h"

namespace matfit {

struct KernelEquations {
    std::size_t p = 0;                   ///< features
    std::vector<double> z;               ///< standardised rows, n × p, row-major
    std::vector<double> kernel;          ///< ZZᵀ, n × n, row-major; its lower triangle only
    std::vector<double> centredTargets;  ///< ys − β₀
    double intercept = 0.0;              ///< β₀ = mean of ys (Z's columns are centred)
};

/// ZZᵀ (through BLAS) and the targets of the standardised selected rows; O(n²·p).
KernelEquations kernelEquations(const RowSelection& rows, const std::vector<double>& y, const Scaling& features,
                                const Scaling& labels);

/// The normal equations with the intercept eliminated (β₀ = (r₀ − sᵀβ)/n, s the column
/// sums of Z, which are near 0) and the rest diagonalised: (A − ssᵀ/n) = VΛVᵀ.
struct GramSpectrum {
    std::optional<SymmetricEigen> eigen;  ///< empty when the decomposition failed
    std::vector<double> projected;        ///< Vᵀ(r − s·r₀/n)
    std::vector<double> columnSums;       ///< s
    double rows = 0.0;                    ///< n
    double targetSum = 0.0;               ///< r₀ = Σ ys
};

/// The kernel form diagonalised: ZZᵀ = UΝUᵀ.
struct KernelSpectrum {
    std::size_t p = 0;
    std::vector<double> z;                ///< standardised rows, n × p
    std::optional<SymmetricEigen> eigen;  ///< empty when the decomposition failed
    std::vector<double> projected;        ///< Uᵀ(ys − β₀)
    double intercept = 0.0;               ///< β₀
};

/// O(q³) once, through LAPACK.
GramSpectrum gramSpectrum(const NormalEquations& equations);
KernelSpectrum kernelSpectrum(KernelEquations equations);

/// [β₀, β] for one λ in O(order²); empty when the system is singular (an eigenvalue of
/// the penalised system not above 0) or was not diagonalised.
std::vector<double> solveStandardizedRidge(const GramSpectrum& equations, double lambda);
std::vector<double> solveStandardizedRidge(const KernelSpectrum& equations, double lambda);

using RidgeEquations = std::variant<NormalEquations, GramSpectrum, KernelSpectrum>;

/// The normal equations up to kSpectralMinimumCoefficients coefficients; above, the
/// kernel spectrum when the coefficients outnumber the rows, else the Gram spectrum.
RidgeEquations ridgeEquations(const RowSelection& rows, const std::vector<double>& y, const Scaling& features,
                              const Scaling& labels);

/// Coefficients (features + 1) from which the diagonalised forms are used.
inline constexpr std::size_t kSpectralMinimumCoefficients = 129;

std::vector<double> solveStandardizedRidge(const RidgeEquations& equations, double lambda);

/// Order of the system each solve inverts.
std::size_t systemSize(const RidgeEquations& equations);

/// Solves that may run at once: a solve of the normal equations holds four matrices of
/// the system's size, one of a spectrum two vectors, and together they stay within a
/// fixed memory budget (at least one always runs).
std::size_t concurrentSolves(const RidgeEquations& equations);

}  // namespace matfit
