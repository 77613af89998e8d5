#include "engine/numerics/ridge_equations.h"

#include <cblas.h>

#include <algorithm>

#include "engine/numerics/parallel.h"
#include "engine/numerics/shifted_solve.h"
#include "engine/platform/blas_threads.h"

namespace matfit {
namespace {

constexpr std::size_t kSolveMemoryBudget = std::size_t{256} << 20;
/// Working matrices of one solve of the normal equations: the system, the augmented
/// Gauss–Jordan block (two) and the inverse.
constexpr std::size_t kMatricesPerSolve = 4;
/// Standardised rows the Gram form adds to ZᵀZ per BLAS call.
constexpr std::size_t kGramBlockRows = 256;

std::vector<std::vector<std::vector<double>>> solveAll(const std::vector<const NormalEquations*>& systems,
                                                       const std::vector<double>& lambdas) {
    std::vector<std::vector<std::vector<double>>> solutions(systems.size(), std::vector<std::vector<double>>(lambdas.size()));
    if (systems.empty()) return solutions;
    const std::size_t q = systems.front()->q;
    const std::size_t bytesPerSolve = kMatricesPerSolve * q * q * sizeof(double);
    const std::size_t solves = systems.size() * lambdas.size();
    parallelFor(
        solves, solves * q * q * q,
        [&](std::size_t i) {
            const std::size_t s = i / lambdas.size();
            const std::size_t c = i % lambdas.size();
            solutions[s][c] = solveStandardizedRidge(*systems[s], lambdas[c]);
        },
        std::max<std::size_t>(1, kSolveMemoryBudget / bytesPerSolve));
    return solutions;
}

std::vector<std::vector<double>> solveEach(const NormalEquations& equations, const std::vector<double>& lambdas) {
    return std::move(solveAll({&equations}, lambdas).front());
}

std::vector<std::vector<double>> solveEach(GramEquations&& equations, const std::vector<double>& lambdas) {
    std::vector<std::vector<double>> betas =
        solveShiftedSystems(std::move(equations.centred), equations.rhs.size(), equations.rhs, lambdas);
    for (std::vector<double>& beta : betas) {
        if (beta.empty()) continue;
        double fitted = 0.0;
        for (std::size_t j = 0; j < beta.size(); ++j) fitted += equations.columnSums[j] * beta[j];
        beta.insert(beta.begin(), (equations.targetSum - fitted) / equations.rows);
    }
    return betas;
}

std::vector<std::vector<double>> solveEach(KernelEquations&& equations, const std::vector<double>& lambdas) {
    const std::size_t n = equations.centredTargets.size();
    const std::size_t p = equations.p;
    const std::vector<std::vector<double>> alphas =
        solveShiftedSystems(std::move(equations.kernel), n, equations.centredTargets, lambdas);
    // β = Zᵀα for every solved λ at once: one matrix product reads Z once, not once per λ.
    std::vector<std::size_t> solved;
    for (std::size_t k = 0; k < alphas.size(); ++k) {
        if (!alphas[k].empty()) solved.push_back(k);
    }
    std::vector<std::vector<double>> coefficients(lambdas.size());
    if (solved.empty()) return coefficients;
    const std::size_t m = solved.size();
    std::vector<double> a(n * m);  // n × m, row-major: column c is the c-th solved α
    for (std::size_t c = 0; c < m; ++c) {
        for (std::size_t i = 0; i < n; ++i) a[i * m + c] = alphas[solved[c]][i];
    }
    std::vector<double> b(p * m);  // p × m
    cblas_dgemm(CblasRowMajor, CblasTrans, CblasNoTrans, static_cast<blasint>(p), static_cast<blasint>(m),
                static_cast<blasint>(n), 1.0, equations.z.data(), static_cast<blasint>(p), a.data(),
                static_cast<blasint>(m), 0.0, b.data(), static_cast<blasint>(m));
    for (std::size_t c = 0; c < m; ++c) {
        std::vector<double>& beta = coefficients[solved[c]];
        beta.reserve(p + 1);
        beta.push_back(equations.intercept);
        for (std::size_t j = 0; j < p; ++j) beta.push_back(b[j * m + c]);
    }
    return coefficients;
}

}  // namespace

GramEquations gramEquations(const RowSelection& rows, const std::vector<double>& y, const Scaling& features,
                            const Scaling& labels) {
    const std::size_t p = features.mean.size();
    GramEquations equations{std::vector<double>(p * p, 0.0), std::vector<double>(p, 0.0), std::vector<double>(p, 0.0),
                            static_cast<double>(rows.size()), 0.0};
    std::vector<double> block(kGramBlockRows * p);
    std::vector<double> ys(kGramBlockRows);
    std::size_t count = 0;
    const auto addBlock = [&] {
        const auto columns = static_cast<blasint>(p);
        cblas_dsyrk(CblasRowMajor, CblasLower, CblasTrans, columns, static_cast<blasint>(count), 1.0, block.data(),
                    columns, 1.0, equations.centred.data(), columns);
        cblas_dgemv(CblasRowMajor, CblasTrans, static_cast<blasint>(count), columns, 1.0, block.data(), columns,
                    ys.data(), 1, 1.0, equations.rhs.data(), 1);
        for (std::size_t r = 0; r < count; ++r) {
            for (std::size_t j = 0; j < p; ++j) equations.columnSums[j] += block[r * p + j];
            equations.targetSum += ys[r];
        }
        count = 0;
    };
    rows.forEach([&](const std::vector<double>& row, std::size_t i) {
        standardizeRow(row, features, block.data() + count * p);
        ys[count] = (y[i] - labels.mean[0]) / labels.deviation[0];
        if (++count == kGramBlockRows) addBlock();
    });
    if (count > 0) addBlock();
    const std::vector<double>& s = equations.columnSums;
    for (std::size_t i = 0; i < p; ++i) {
        for (std::size_t j = 0; j <= i; ++j) equations.centred[i * p + j] -= s[i] * s[j] / equations.rows;
        equations.rhs[i] -= s[i] * equations.targetSum / equations.rows;
    }
    return equations;
}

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
    cblas_dsyrk(CblasRowMajor, CblasLower, CblasNoTrans, rowCount, columns, 1.0, equations.z.data(), columns, 0.0,
                equations.kernel.data(), rowCount);
    return equations;
}

RidgeEquations ridgeEquations(const RowSelection& rows, const std::vector<double>& y, const Scaling& features,
                              const Scaling& labels) {
    const std::size_t q = features.mean.size() + 1;
    if (q < kLapackMinimumCoefficients) return normalEquations(rows, y, features, labels);
    runBlasOnCallingThread();
    if (q > rows.size()) return kernelEquations(rows, y, features, labels);
    return gramEquations(rows, y, features, labels);
}

std::size_t ridgeEquationsBytes(std::size_t rows, std::size_t features) {
    constexpr std::size_t kSolutions = 64;  // λ solved at once, with room to spare
    const std::size_t q = features + 1;
    const std::size_t value = sizeof(double);
    if (q < kLapackMinimumCoefficients)
        return std::min(q * q * value * (1 + kMatricesPerSolve * workerCount()), kSolveMemoryBudget);
    if (q <= rows) return (features * features + (kGramBlockRows + kSolutions) * features) * value;
    return (rows * (features + rows) + kSolutions * (features + rows)) * value;
}

std::vector<std::vector<double>> solveStandardizedRidge(RidgeEquations equations, const std::vector<double>& lambdas) {
    return std::visit([&lambdas](auto&& form) { return solveEach(std::move(form), lambdas); }, std::move(equations));
}

std::vector<std::vector<std::vector<double>>> solveStandardizedRidge(const std::vector<NormalEquations>& systems,
                                                                      const std::vector<double>& lambdas) {
    std::vector<const NormalEquations*> each;
    for (const NormalEquations& system : systems) each.push_back(&system);
    return solveAll(each, lambdas);
}

std::vector<double> solveStandardizedRidge(RidgeEquations equations, double lambda) {
    return std::move(solveStandardizedRidge(std::move(equations), std::vector<double>{lambda}).front());
}

}  // namespace matfit
