// The engine's fit and λ search must give exactly what the step-by-step algorithm gives.
#include <cmath>
#include <cstring>
#include <random>

#include <gtest/gtest.h>

#include "engine/model/lambda_search.h"
#include "engine/model/ridge_model.h"
#include "model/reference_ridge.h"
#include "support/diag_capture.h"

namespace matfit {
namespace {

/// Bitwise equality, so NaN equals NaN and -0 differs from +0.
bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

void expectSameBits(const std::vector<double>& actual, const std::vector<double>& expected, const char* what) {
    // Lengths must match before the loop indexes both vectors. A failed assert leaves this helper
    // but not the test that called it, so later comparisons still run.
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (std::size_t i = 0; i < actual.size(); ++i) {
        EXPECT_TRUE(sameBits(actual[i], expected[i])) << what << "[" << i << "]: " << actual[i] << " vs " << expected[i];
    }
}

struct DataSet {
    const char* name;
    Matrix x;
    std::vector<double> y;
};

// The structure makeDataSet imposes on its random rows; Random leaves them as drawn.
enum class Shape { Random, ConstantColumn, Compositional, ConstantTarget, DuplicateColumn };

DataSet makeDataSet(const char* name, std::size_t n, std::size_t p, Shape shape, unsigned seed) {
    // The distribution may yield other values on another standard library. That does no harm here,
    // because both algorithms get the same data within one run and no result is stored.
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    DataSet data{name, {}, {}};
    for (std::size_t i = 0; i < n; ++i) {
        std::vector<double> row(p);
        // Gives 0.00 to 20.00 in steps of 0.01: a draw of 0.12345 becomes 246.9, rounds to 247 and
        // ends as 2.47.
        for (auto& v : row) v = std::round(unit(random) * 2000.0) / 100.0;  // like recipe percentages
        if (shape == Shape::ConstantColumn) row[p / 2] = 7.25;
        // Two equal columns make the unpenalised system singular up to rounding.
        if (shape == Shape::DuplicateColumn) row[p - 1] = row[0];
        // Rows that sum to 100 make each column a linear function of the others, so the penalty
        // has to keep the system regular.
        if (shape == Shape::Compositional) {
            double total = 0.0;
            for (double v : row) total += v;
            for (auto& v : row) v = v * 100.0 / total;
        }
        double target = 1.5;
        // The weights cycle through −0.7, 0.3 and 1.3, giving neighbouring features different
        // effects.
        for (std::size_t j = 0; j < p; ++j) target += (static_cast<double>(j % 3) - 0.7) * row[j];
        data.y.push_back(shape == Shape::ConstantTarget ? 2.5 : target + unit(random) - 0.5);
        // The move comes last because the target above is still computed from `row`.
        data.x.push_back(std::move(row));
    }
    return data;
}

// Sizes are chosen around the five folds: 4 rows cannot fill them, 52 leave a remainder of 2, and
// 9 rows leave the last fold's model 4 training rows for 8 features.
std::vector<DataSet> dataSets() {
    return {
        makeDataSet("fewer samples than folds", 4, 2, Shape::Random, 1),
        makeDataSet("six samples", 6, 2, Shape::Random, 2),
        makeDataSet("one feature", 23, 1, Shape::Random, 3),
        makeDataSet("remainder rows", 52, 5, Shape::Random, 4),
        makeDataSet("constant column", 40, 6, Shape::ConstantColumn, 5),
        makeDataSet("compositional", 120, 12, Shape::Compositional, 6),
        makeDataSet("constant target (ties)", 30, 3, Shape::ConstantTarget, 7),
        makeDataSet("duplicate column", 35, 4, Shape::DuplicateColumn, 8),
        makeDataSet("more features than fold rows", 9, 8, Shape::Random, 9),
        makeDataSet("wide", 300, 30, Shape::Random, 10),
    };
}

TEST(FastPath, LambdaSearchMatchesTheStepByStepSearchExactly) {
    for (const DataSet& data : dataSets()) {
        SCOPED_TRACE(data.name);
        test::DiagCapture diag;
        const LambdaSearch fastSearch = searchLambda(data.x, data.y, 5, 1e-6, 10.0, 50);
        const LambdaSearch referenceSearch = test::referenceSearchLambda(data.x, data.y, 5, 1e-6, 10.0, 50);
        const double fastLambda = fastSearch.lambda;
        const double referenceLambda = referenceSearch.lambda;
        const std::vector<CvScore>& fast = fastSearch.scores;
        const std::vector<CvScore>& reference = referenceSearch.scores;
        EXPECT_TRUE(sameBits(fastLambda, referenceLambda)) << fastLambda << " vs " << referenceLambda;
        ASSERT_EQ(fast.size(), reference.size());
        for (std::size_t c = 0; c < fast.size(); ++c) {
            EXPECT_EQ(fast[c].lambda, reference[c].lambda);
            // A candidate may have no error, for instance with too few samples; both searches must
            // then agree on its absence before either value is read.
            ASSERT_EQ(fast[c].mse.has_value(), reference[c].mse.has_value()) << "candidate " << c;
            if (fast[c].mse) {
                EXPECT_TRUE(sameBits(*fast[c].mse, *reference[c].mse)) << "candidate " << c;
            }
        }
    }
}

TEST(FastPath, FitMatchesTheStepByStepFitExactly) {
    for (const DataSet& data : dataSets()) {
        for (double lambda : {0.0, 1e-6, 0.6, 10.0}) {
            SCOPED_TRACE(std::string(data.name) + " λ=" + std::to_string(lambda));
            test::DiagCapture diag;
            const std::optional<RidgeFit> fast = fitRidge(data.x, data.y, lambda);
            const std::optional<RidgeFit> reference = test::referenceFit(data.x, data.y, lambda);
            // At λ = 0 a fit may fail. Both must fail together, which also makes it valid to read
            // `reference` once `fast` is known to hold a fit.
            ASSERT_EQ(fast.has_value(), reference.has_value());
            if (!fast) continue;
            // The fields are compared in the order they are derived, from standardisation through
            // coefficients to predictions, so the first mismatch shows where the two paths part.
            expectSameBits(fast->model.x_mean, reference->model.x_mean, "x_mean");
            expectSameBits(fast->model.x_std, reference->model.x_std, "x_std");
            expectSameBits(fast->model.coef_std, reference->model.coef_std, "coef_std");
            expectSameBits(fast->model.coef, reference->model.coef, "coef");
            expectSameBits(fast->y_pred, reference->y_pred, "y_pred");
            expectSameBits(fast->rel_residuals, reference->rel_residuals, "rel_residuals");
            EXPECT_TRUE(sameBits(fast->model.mse, reference->model.mse));
            EXPECT_TRUE(sameBits(fast->model.r2, reference->model.r2));
        }
    }
}

}  // namespace
}  // namespace matfit
