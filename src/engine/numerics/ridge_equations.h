#pragma once
// The λ-independent part of a standardised ridge fit. Up to a hundred-odd coefficients
// it is the q × q normal equations, solved anew for every λ with results that match the
// plain step-by-step products to the bit. With more coefficients one solve per fold and
// candidate would dominate, so the system is built with BLAS and handed to LAPACK, which
// reduces it once for all candidates (see shifted_solve.h): either the Gram matrix of
// the standardised rows with the intercept eliminated, or, with more coefficients than
// rows (thousands of columns, a handful of recipes), the n × n kernel of those rows,
// which gives the same coefficients (β = Zᵀ(ZZᵀ + λI)⁻¹ys equals (ZᵀZ + λI)⁻¹Zᵀys) for a
// fraction of the work and memory. These forms agree with the normal equations up to
// rounding.
#include <cstddef>
#include <variant>
#include <vector>

#include "engine/numerics/standardized_normal_equations.h"

namespace matfit {

/// The normal equations with the intercept eliminated (β₀ = (r₀ − sᵀβ)/n, s the column
/// sums of Z, which are near 0): (ZᵀZ − ssᵀ/n + λI)β = Zᵀys − s·r₀/n.
struct GramEquations {
    std::vector<double> centred;     ///< ZᵀZ − ssᵀ/n, p × p, row-major; its lower triangle only
    std::vector<double> rhs;         ///< Zᵀys − s·r₀/n
    std::vector<double> columnSums;  ///< s
    double rows = 0.0;               ///< n
    double targetSum = 0.0;          ///< r₀ = Σ ys
};

struct KernelEquations {
    std::size_t p = 0;                   ///< features
    std::vector<double> z;               ///< standardised rows, n × p, row-major
    std::vector<double> kernel;          ///< ZZᵀ, n × n, row-major; its lower triangle only
    std::vector<double> centredTargets;  ///< ys − β₀
    double intercept = 0.0;              ///< β₀ = mean of ys (Z's columns are centred)
};

/// Both through BLAS, O(n·p·order); the Gram form takes the rows in blocks, so its
/// memory is that of the p × p result.
GramEquations gramEquations(const RowSelection& rows, const std::vector<double>& y, const Scaling& features,
                            const Scaling& labels);
KernelEquations kernelEquations(const RowSelection& rows, const std::vector<double>& y, const Scaling& features,
                                const Scaling& labels);

using RidgeEquations = std::variant<NormalEquations, GramEquations, KernelEquations>;

/// The normal equations up to kLapackMinimumCoefficients coefficients; above, the kernel
/// form when the coefficients outnumber the rows, else the Gram form.
RidgeEquations ridgeEquations(const RowSelection& rows, const std::vector<double>& y, const Scaling& features,
                              const Scaling& labels);

/// Coefficients (features + 1) from which the BLAS/LAPACK forms are used.
inline constexpr std::size_t kLapackMinimumCoefficients = 129;

/// Roughly the memory the form ridgeEquations builds for `rows` × `features` holds while
/// its λ are solved.
std::size_t ridgeEquationsBytes(std::size_t rows, std::size_t features);

/// [β₀, β] for every λ; an entry is empty where that system is singular (not positive
/// definite for the LAPACK forms). The solves of the normal equations run in parallel
/// within a fixed memory budget. The equations are consumed: LAPACK factorises the
/// matrix in place.
std::vector<std::vector<double>> solveStandardizedRidge(RidgeEquations equations, const std::vector<double>& lambdas);
std::vector<double> solveStandardizedRidge(RidgeEquations equations, double lambda);

/// [β₀, β] of every system at every λ, system by system (an entry empty where that system
/// is singular): all solves spread over the cores together, within the same memory budget.
std::vector<std::vector<std::vector<double>>> solveStandardizedRidge(const std::vector<NormalEquations>& systems,
                                                                      const std::vector<double>& lambdas);

}  // namespace matfit
