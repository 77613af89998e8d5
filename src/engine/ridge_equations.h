#pragma once
// The λ-independent part of a standardised ridge fit in the smaller of two equivalent
// forms. With at least as many rows as coefficients it is the q × q normal equations;
// with many more coefficients than rows (thousands of columns, a handful of recipes) it
// is the n × n kernel of the standardised rows, which gives the same coefficients
// (β = Zᵀ(ZZᵀ + λI)⁻¹ys equals (ZᵀZ + λI)⁻¹Zᵀys) for a fraction of the work and memory.
#include <cstddef>
#include <variant>
#include <vector>

#include "engine/normal_equations.h"

namespace matfit {

struct KernelEquations {
    std::size_t p = 0;                ///< features
    std::vector<double> z;            ///< standardised rows, n × p, row-major
    Matrix kernel;                    ///< ZZᵀ, n × n
    Matrix centredTargets;            ///< ys − β₀, n × 1
    double intercept = 0.0;           ///< β₀ = mean of ys (Z's columns are centred)
};

/// ZZᵀ and the targets of the standardised selected rows; O(n²·p).
KernelEquations kernelEquations(const RowSelection& rows, const std::vector<double>& y, const Scaling& features,
                                const Scaling& labels);

/// [β₀, Zᵀ(ZZᵀ + λI)⁻¹(ys − β₀)]; empty when the system is singular.
std::vector<double> solveStandardizedRidge(const KernelEquations& equations, double lambda);

using RidgeEquations = std::variant<NormalEquations, KernelEquations>;

/// The kernel form when the coefficients outnumber the rows and the normal equations
/// would be large; otherwise the normal equations, whose results are those of the plain
/// step-by-step products to the bit.
RidgeEquations ridgeEquations(const RowSelection& rows, const std::vector<double>& y, const Scaling& features,
                              const Scaling& labels);

std::vector<double> solveStandardizedRidge(const RidgeEquations& equations, double lambda);

/// Order of the system each solve inverts.
std::size_t systemSize(const RidgeEquations& equations);

/// Solves that may run at once: each holds four matrices of the system's size, and
/// together they stay within a fixed memory budget (at least one always runs).
std::size_t concurrentSolves(const RidgeEquations& equations);

}  // namespace matfit
