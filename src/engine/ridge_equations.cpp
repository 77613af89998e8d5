#include "engine/ridge_equations.h"

#include <algorithm>
#include <type_traits>

#include "engine/parallel.h"

namespace matfit {
namespace {

/// Below this order a system solves in milliseconds; the normal equations stay, so small
/// wide data sets keep the exact results of the step-by-step algorithm.
constexpr std::size_t kKernelMinimumCoefficients = 128;
constexpr std::size_t kSolveMemoryBudget = std::size_t{256} << 20;
/// Working matrices of one solve: the system, the augmented Gauss–Jordan block (two) and the inverse.
constexpr std::size_t kMatricesPerSolve = 4;

}  // namespace

KernelEquations kernelEquations(const RowSelection& rows, const std::vector<double>& y, const Scaling& features,
                                const Scaling& labels) {
    const std::size_t n = rows.size();
    const std::size_t p = features.mean.size();
    KernelEquations equations{p, std::vector<double>(n * p), Matrix(n, std::vector<double>(n, 0.0)),
                              Matrix(n, std::vector<double>(1, 0.0)), 0.0};
    std::vector<double> ys;
    ys.reserve(n);
    std::size_t r = 0;
    rows.forEach([&](const std::vector<double>& row, std::size_t i) {
        standardizeRow(row, features, equations.z.data() + r++ * p);
        ys.push_back((y[i] - labels.mean[0]) / labels.deviation[0]);
    });
    double sum = 0.0;
    for (double v : ys) sum += v;
    equations.intercept = sum / static_cast<double>(n);
    for (std::size_t i = 0; i < n; ++i) equations.centredTargets[i][0] = ys[i] - equations.intercept;

    // Row i of the lower triangle per call; the upper one mirrors it.
    parallelFor(n, n * n * p / 2, [&](std::size_t i) {
        const double* zi = equations.z.data() + i * p;
        for (std::size_t k = 0; k <= i; ++k) {
            const double* zk = equations.z.data() + k * p;
            double dot = 0.0;
            for (std::size_t j = 0; j < p; ++j) dot += zi[j] * zk[j];
            equations.kernel[i][k] = dot;
        }
    });
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t k = i + 1; k < n; ++k) equations.kernel[i][k] = equations.kernel[k][i];
    }
    return equations;
}

std::vector<double> solveStandardizedRidge(const KernelEquations& equations, double lambda) {
    const std::size_t n = equations.kernel.size();
    Matrix system = equations.kernel;
    for (std::size_t i = 0; i < n; ++i) system[i][i] = lambda + system[i][i];
    Matrix inverse;
    if (!matInverse(system, inverse)) return {};
    const Matrix alpha = matMultiply(inverse, equations.centredTargets);
    std::vector<double> coefficients(equations.p + 1, 0.0);
    coefficients[0] = equations.intercept;
    for (std::size_t i = 0; i < n; ++i) {
        const double* zi = equations.z.data() + i * equations.p;
        for (std::size_t j = 0; j < equations.p; ++j) coefficients[j + 1] += zi[j] * alpha[i][0];
    }
    return coefficients;
}

RidgeEquations ridgeEquations(const RowSelection& rows, const std::vector<double>& y, const Scaling& features,
                              const Scaling& labels) {
    const std::size_t q = features.mean.size() + 1;
    if (q > rows.size() && q > kKernelMinimumCoefficients) return kernelEquations(rows, y, features, labels);
    return normalEquations(rows, y, features, labels);
}

std::vector<double> solveStandardizedRidge(const RidgeEquations& equations, double lambda) {
    return std::visit([lambda](const auto& form) { return solveStandardizedRidge(form, lambda); }, equations);
}

std::size_t systemSize(const RidgeEquations& equations) {
    return std::visit([](const auto& form) -> std::size_t {
        if constexpr (std::is_same_v<std::decay_t<decltype(form)>, NormalEquations>) return form.q;
        else return form.kernel.size();
    }, equations);
}

std::size_t concurrentSolves(const RidgeEquations& equations) {
    const std::size_t order = systemSize(equations);
    const std::size_t bytesPerSolve = kMatricesPerSolve * order * order * sizeof(double);
    return std::max<std::size_t>(1, kSolveMemoryBudget / std::max<std::size_t>(1, bytesPerSolve));
}

}  // namespace matfit
