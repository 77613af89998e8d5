// The diagonalised forms of the ridge system must give the coefficients of the normal equations.
#include <algorithm>
#include <cmath>
#include <random>
#include <utility>

#include <gtest/gtest.h>

#include "engine/model/lambda_search.h"
#include "engine/numerics/ridge_equations.h"
#include "engine/model/ridge_model.h"
#include "model/reference_ridge.h"
#include "support/diag_capture.h"

namespace matfit {
namespace {

struct WideData {
    Matrix x;
    std::vector<double> y;
};

/// Recipe-like rows with more columns than rows; column `constant` (if any) never varies.
WideData wideData(std::size_t n, std::size_t p, unsigned seed, std::size_t constant = SIZE_MAX) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    WideData data;
    for (std::size_t i = 0; i < n; ++i) {
        std::vector<double> row(p);
        for (auto& v : row) v = std::round(unit(random) * 2000.0) / 100.0;
        if (constant < p) row[constant] = 3.5;
        double target = 2.0;
        for (std::size_t j = 0; j < p; ++j) target += (static_cast<double>(j % 5) - 2.0) * 0.01 * row[j];
        data.y.push_back(target + unit(random));
        data.x.push_back(std::move(row));
    }
    return data;
}

void expectClose(const std::vector<double>& actual, const std::vector<double>& expected, double relative) {
    ASSERT_EQ(actual.size(), expected.size());
    double scale = 0.0;
    for (double v : expected) scale = std::max(scale, std::fabs(v));
    for (std::size_t i = 0; i < actual.size(); ++i) EXPECT_NEAR(actual[i], expected[i], relative * scale) << "index " << i;
}

TEST(RidgeEquations, LapackFormsSolveTheNormalEquations) {
    const struct {
        const char* name;
        WideData data;
        std::size_t skipBegin, skipEnd;
    } cases[] = {
        {"few more columns than rows", wideData(9, 12, 1), 0, 0},
        {"training rows of a fold", wideData(10, 40, 2), 4, 6},
        {"constant column", wideData(8, 30, 3, 7), 0, 0},
        {"more rows than columns", wideData(60, 25, 8), 10, 22},
        {"more rows than a block of the Gram form", wideData(700, 30, 14), 100, 240},
    };
    const std::vector<double> lambdas{1e-6, 0.2, 10.0};
    for (const auto& c : cases) {
        const RowSelection rows{&c.data.x, c.skipBegin, c.skipEnd};
        const std::size_t p = c.data.x.front().size();
        const Scaling features = featureScaling(rows, p);
        const Scaling labels = labelScaling(c.data.y, c.skipBegin, c.skipEnd);
        const NormalEquations normal = normalEquations(rows, c.data.y, features, labels);
        std::vector<RidgeEquations> forms{gramEquations(rows, c.data.y, features, labels)};
        // The kernel is singular with more rows than columns: only wide data use it.
        if (rows.size() < p) forms.push_back(kernelEquations(rows, c.data.y, features, labels));
        // At λ = 1e-6 the normal equations of wide data have condition numbers near 1e8.
        const double smallLambdaTolerance = rows.size() < p ? 1e-6 : 1e-10;
        for (const RidgeEquations& form : forms) {
            // Many λ share one reduction; a single λ is a Cholesky solve.
            const std::vector<std::vector<double>> batch = solveStandardizedRidge(form, lambdas);
            ASSERT_EQ(batch.size(), lambdas.size());
            for (std::size_t k = 0; k < lambdas.size(); ++k) {
                SCOPED_TRACE(std::string(c.name) + " form " + std::to_string(form.index()) + " λ=" +
                             std::to_string(lambdas[k]));
                const double relative = lambdas[k] < 0.1 ? smallLambdaTolerance : 1e-10;
                const std::vector<double> expected = solveStandardizedRidge(normal, lambdas[k]);
                expectClose(batch[k], expected, relative);
                expectClose(solveStandardizedRidge(form, lambdas[k]), expected, relative);
            }
        }
    }
    // Without a penalty a constant column leaves the system singular, in every form.
    const WideData constant = wideData(40, 6, 9, 2);
    const RowSelection rows{&constant.x};
    const Scaling features = featureScaling(rows, 6);
    const Scaling labels = labelScaling(constant.y);
    const RidgeEquations gram = gramEquations(rows, constant.y, features, labels);
    EXPECT_TRUE(solveStandardizedRidge(gram, 0.0).empty());
    const std::vector<std::vector<double>> batch = solveStandardizedRidge(gram, {-1.0, 0.5});
    EXPECT_TRUE(batch[0].empty());
    EXPECT_FALSE(batch[1].empty());
}

TEST(RidgeEquations, FormFollowsTheShapeOfTheData) {
    const WideData wide = wideData(20, 300, 4);
    const WideData tall = wideData(400, 300, 5);
    const WideData smallWide = wideData(9, 20, 6);
    const auto form = [](const WideData& data) {
        const RowSelection rows{&data.x};
        const std::size_t p = data.x.front().size();
        return ridgeEquations(rows, data.y, featureScaling(rows, p), labelScaling(data.y));
    };
    EXPECT_TRUE(std::holds_alternative<KernelEquations>(form(wide)));
    EXPECT_TRUE(std::holds_alternative<GramEquations>(form(tall)));
    EXPECT_TRUE(std::holds_alternative<NormalEquations>(form(smallWide)));
}

TEST(RidgeEquations, FitOnManyMoreColumnsThanRowsAgreesWithTheStepByStepFit) {
    const WideData data = wideData(12, 600, 7, 100);
    test::DiagCapture diag;
    const std::optional<RidgeFit> fast = fitRidge(data.x, data.y, 0.4);
    const std::optional<RidgeFit> reference = test::referenceFit(data.x, data.y, 0.4);
    ASSERT_TRUE(fast);
    ASSERT_TRUE(reference);
    expectClose(fast->model.coef_std, reference->model.coef_std, 1e-8);
    expectClose(fast->y_pred, reference->y_pred, 1e-10);
    EXPECT_NEAR(fast->model.r2, reference->model.r2, 1e-9);
}

TEST(RidgeEquations, LambdaSearchOnWideDataAgreesWithTheStepByStepSearch) {
    const struct {
        const char* name;
        WideData data;
    } cases[] = {
        {"Gram spectrum: more rows than columns", wideData(400, 140, 10)},
        {"kernel spectrum: more columns than rows", wideData(60, 140, 11)},
        // The target is noise: the curve is nearly flat and the best two candidates
        // nearly tie, so only the error of the chosen λ must agree.
        {"near tie", [] {
             WideData noise = wideData(170, 140, 12);
             std::mt19937 random(13);
             for (double& v : noise.y) v = std::uniform_real_distribution<double>(0.0, 1.0)(random);
             return noise;
         }()},
    };
    test::DiagCapture diag;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const LambdaSearch fastSearch = searchLambda(c.data.x, c.data.y, 5, 1e-6, 10.0, 50);
        const LambdaSearch referenceSearch = test::referenceSearchLambda(c.data.x, c.data.y, 5, 1e-6, 10.0, 50);
        const double lambda = fastSearch.lambda;
        const double referenceLambda = referenceSearch.lambda;
        const std::vector<CvScore>& fast = fastSearch.scores;
        const std::vector<CvScore>& reference = referenceSearch.scores;
        ASSERT_EQ(fast.size(), reference.size());
        std::vector<double> errors;
        for (std::size_t i = 0; i < fast.size(); ++i) {
            ASSERT_TRUE(fast[i].mse && reference[i].mse) << i;
            // At λ = 1e-6 a fold with about as many rows as columns, or fewer, has normal
            // equations with condition numbers near 1e8: there the two routes differ by
            // the step-by-step route's rounding.
            const double relative = fast[i].lambda < 0.1 ? 1e-6 : 1e-9;
            EXPECT_NEAR(*fast[i].mse, *reference[i].mse, relative * *reference[i].mse) << "candidate " << i;
            errors.push_back(*reference[i].mse);
        }
        std::sort(errors.begin(), errors.end());
        if (errors[1] - errors[0] > 1e-9 * errors[0]) {
            EXPECT_EQ(lambda, referenceLambda);
        } else {
            const auto chosen = static_cast<std::size_t>(std::lround((lambda - 1e-6) / ((10.0 - 1e-6) / 50)));
            EXPECT_NEAR(*reference[chosen].mse, errors[0], 1e-9 * errors[0]);
        }
    }
}

}  // namespace
}  // namespace matfit
