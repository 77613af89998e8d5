/*
 * Prepares a ridge fit so that many λ values can be tried on the same rows. ridgeEquations picks
 * one of three forms by problem size, and the variant overloads pass each later call to the code
 * for that form. Both spectral forms work alike: build a symmetric matrix, diagonalise it once,
 * project the targets onto its eigenvectors, then for each λ divide by the shifted eigenvalues and
 * rotate back. The solvers only read the prepared form, and an empty vector is their sign of
 * failure.
 */
#include "engine/ridge_equations.h"

#include <cblas.h>

#include <algorithm>
#include <type_traits>

namespace matfit {
namespace {

constexpr std::size_t kSolveMemoryBudget = std::size_t{256} << 20;
/// Working matrices of one solve of the normal equations: the system, the augmented
/// Gauss–Jordan block (two) and the inverse.
constexpr std::size_t kMatricesPerSolve = 4;

/// V·(c / (μ + λ)): the solution of the diagonalised system for one λ; empty when a
/// penalised eigenvalue is not above 0 (a singular system).
std::vector<double> spectralSolution(const SymmetricEigen& eigen, const std::vector<double>& projected, double lambda) {
    const std::size_t order = eigen.order;
    std::vector<double> scaled(order);
    for (std::size_t j = 0; j < order; ++j) {
        const double penalised = eigen.values[j] + lambda;
        // Written as a negation so that a NaN eigenvalue or λ is rejected as well.
        if (!(penalised > 0.0)) return {};
        scaled[j] = projected[j] / penalised;
    }
    std::vector<double> solution(order, 0.0);
    for (std::size_t j = 0; j < order; ++j) {
        // Eigenvector j is stored contiguously from j·order, so the product is built as a sum of
        // scaled columns, reading memory in sequence.
        const double* column = eigen.vectors.data() + j * order;
        for (std::size_t i = 0; i < order; ++i) solution[i] += column[i] * scaled[j];
    }
    return solution;
}

/// Vᵀ·v.
std::vector<double> projectOnto(const SymmetricEigen& eigen, const std::vector<double>& v) {
    std::vector<double> projected(eigen.order, 0.0);
    for (std::size_t j = 0; j < eigen.order; ++j) {
        const double* column = eigen.vectors.data() + j * eigen.order;
        double dot = 0.0;
        for (std::size_t i = 0; i < eigen.order; ++i) dot += column[i] * v[i];
        projected[j] = dot;
    }
    return projected;
}

}  // namespace

// At least one row must be selected, since the target mean divides by n. The selection's index i
// addresses y, while r counts the rows visited and packs them without gaps into z, so z and
// centredTargets share one order.
KernelEquations kernelEquations(const RowSelection& rows, const std::vector<double>& y, const Scaling& features,
                                const Scaling& labels) {
    const std::size_t n = rows.size();
    const std::size_t p = features.mean.size();
    KernelEquations equations{p, std::vector<double>(n * p), std::vector<double>(n * n, 0.0), {}, 0.0};
    std::vector<double>& ys = equations.centredTargets;
    ys.reserve(n);
    std::size_t r = 0;
    rows.forEach([&](const std::vector<double>& row, std::size_t i) {
        standardizeRow(row, features, equations.z.data() + r++ * p);
        ys.push_back((y[i] - labels.mean[0]) / labels.deviation[0]);
    });
    double sum = 0.0;
    for (double v : ys) sum += v;
    equations.intercept = sum / static_cast<double>(n);
    for (double& v : ys) v -= equations.intercept;
    const auto rowCount = static_cast<blasint>(n);
    const auto columns = static_cast<blasint>(p);
    // Only the lower triangle is written; the entries above the diagonal keep their initial zeros,
    // so the kernel must not be read as a full matrix.
    cblas_dsyrk(CblasRowMajor, CblasLower, CblasNoTrans, rowCount, columns, 1.0, equations.z.data(), columns, 0.0,
                equations.kernel.data(), rowCount);
    return equations;
}

// Row and column 0 of the Gram matrix belong to the intercept, so its corner holds the row count
// and the rest of row 0 the column sums. Removing them leaves a p × p system that λ can shift
// evenly, as the intercept carries no penalty.
GramSpectrum gramSpectrum(const NormalEquations& equations) {
    const std::size_t p = equations.q - 1;
    GramSpectrum spectrum;
    spectrum.rows = equations.gram[0][0];
    spectrum.targetSum = equations.rhs[0][0];
    spectrum.columnSums.assign(equations.gram[0].begin() + 1, equations.gram[0].end());
    const std::vector<double>& s = spectrum.columnSums;
    std::vector<double> centred(p * p);
    std::vector<double> rhs(p);
    for (std::size_t i = 0; i < p; ++i) {
        // Eliminates the intercept from one entry: with 4 rows, column sums of 2 and 2 and a Gram
        // entry of 10, the centred entry is 10 − 2·2/4 = 9.
        for (std::size_t j = 0; j < p; ++j) centred[i * p + j] = equations.gram[i + 1][j + 1] - s[i] * s[j] / spectrum.rows;
        rhs[i] = equations.rhs[i + 1][0] - s[i] * spectrum.targetSum / spectrum.rows;
    }
    spectrum.eigen = symmetricEigen(std::move(centred), p);
    if (spectrum.eigen) spectrum.projected = projectOnto(*spectrum.eigen, rhs);
    return spectrum;
}

KernelSpectrum kernelSpectrum(KernelEquations equations) {
    const std::size_t n = equations.centredTargets.size();
    // Only z is moved out here; the kernel and the centred targets are still needed below.
    KernelSpectrum spectrum{equations.p, std::move(equations.z), std::nullopt, {}, equations.intercept};
    // The row-major lower triangle is the column-major upper one LAPACK reads.
    spectrum.eigen = symmetricEigen(std::move(equations.kernel), n);
    // After a failed decomposition projected stays empty, and solveStandardizedRidge returns empty
    // for every λ.
    if (spectrum.eigen) spectrum.projected = projectOnto(*spectrum.eigen, equations.centredTargets);
    return spectrum;
}

std::vector<double> solveStandardizedRidge(const GramSpectrum& equations, double lambda) {
    if (!equations.eigen) return {};
    const std::vector<double> beta = spectralSolution(*equations.eigen, equations.projected, lambda);
    if (beta.empty()) return {};
    double fitted = 0.0;
    for (std::size_t j = 0; j < beta.size(); ++j) fitted += equations.columnSums[j] * beta[j];
    // Puts back the intercept eliminated in gramSpectrum, which depends on the slopes just found
    // and so differs with λ.
    std::vector<double> coefficients{(equations.targetSum - fitted) / equations.rows};
    coefficients.insert(coefficients.end(), beta.begin(), beta.end());
    return coefficients;
}

std::vector<double> solveStandardizedRidge(const KernelSpectrum& equations, double lambda) {
    if (!equations.eigen) return {};
    const std::vector<double> alpha = spectralSolution(*equations.eigen, equations.projected, lambda);
    if (alpha.empty()) return {};
    // The spectral solution holds one weight per row, not per feature. The slopes are Zᵀα, summed
    // row by row because z is row-major; the intercept does not depend on λ in this form.
    std::vector<double> coefficients(equations.p + 1, 0.0);
    coefficients[0] = equations.intercept;
    for (std::size_t i = 0; i < alpha.size(); ++i) {
        const double* zi = equations.z.data() + i * equations.p;
        for (std::size_t j = 0; j < equations.p; ++j) coefficients[j + 1] += zi[j] * alpha[i];
    }
    return coefficients;
}

RidgeEquations ridgeEquations(const RowSelection& rows, const std::vector<double>& y, const Scaling& features,
                              const Scaling& labels) {
    const std::size_t q = features.mean.size() + 1;
    // With 127 features q is 128 and the normal equations are kept. With 128 features q is 129: 40
    // rows then give a 40 × 40 kernel, while 129 rows or more give the 128 × 128 Gram form.
    if (q < kSpectralMinimumCoefficients) return normalEquations(rows, y, features, labels);
    if (q > rows.size()) return kernelSpectrum(kernelEquations(rows, y, features, labels));
    return gramSpectrum(normalEquations(rows, y, features, labels));
}

std::vector<double> solveStandardizedRidge(const RidgeEquations& equations, double lambda) {
    // Each alternative needs an overload of its own. Without one, the form would convert back to
    // RidgeEquations and this function would call itself without end.
    return std::visit([lambda](const auto& form) { return solveStandardizedRidge(form, lambda); }, equations);
}

// The normal equations count the intercept, the Gram spectrum only the features, and the kernel
// spectrum the rows.
std::size_t systemSize(const RidgeEquations& equations) {
    return std::visit([](const auto& form) -> std::size_t {
        if constexpr (std::is_same_v<std::decay_t<decltype(form)>, NormalEquations>) return form.q;
        else return form.projected.size();
    }, equations);
}

std::size_t concurrentSolves(const RidgeEquations& equations) {
    const std::size_t order = systemSize(equations);
    const bool normal = std::holds_alternative<NormalEquations>(equations);
    // For normal equations with q = 128 this is 4·128·128·8 = 524288 bytes, so 512 solves fit the
    // budget. The inner maximum below avoids dividing by zero when the order is 0, as after a
    // failed decomposition.
    const std::size_t bytesPerSolve = (normal ? kMatricesPerSolve * order * order : 2 * order) * sizeof(double);
    return std::max<std::size_t>(1, kSolveMemoryBudget / std::max<std::size_t>(1, bytesPerSolve));
}

}  // namespace matfit
