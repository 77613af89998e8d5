// The applicability domain of many rows, worked out on every core, against plain sums.
#include "engine/model/applicability_domain.h"

#include <algorithm>
#include <cmath>
#include <random>

#include <gtest/gtest.h>

#include "engine/model/model_checks.h"

namespace matfit {
namespace {

/// Recipe-like rows; with `total`, each row's last value makes its sum that total.
Matrix recipes(std::size_t n, std::size_t p, unsigned seed, std::optional<double> total = std::nullopt) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(0.0, 10.0);
    Matrix rows(n, std::vector<double>(p));
    for (auto& row : rows) {
        double sum = 0.0;
        for (std::size_t j = 0; j + 1 < p; ++j) sum += row[j] = unit(random);
        row[p - 1] = total ? *total - sum : unit(random);
    }
    return rows;
}

/// zᵀ(A⁻¹z) with each entry of A⁻¹z summed along its row of A⁻¹.
double plainLeverage(const ApplicabilityDomain& domain, const std::vector<double>& x) {
    const std::size_t p = x.size();
    std::vector<double> z(p);
    for (std::size_t j = 0; j < p; ++j) z[j] = (x[j] - domain.mean[j]) / domain.deviation[j];
    double h = 0.0;
    for (std::size_t i = 0; i < p; ++i) {
        double row = 0.0;
        for (std::size_t j = 0; j < p; ++j) row += domain.inverse[i * p + j] * z[j];
        h += z[i] * row;
    }
    return h;
}

TEST(ApplicabilityDomain, ManyRowsGiveTheInverseRidgeMatrixAndTheLargestLeverageOfPlainSums) {
    const struct {
        const char* name;
        Matrix rows;
        bool composition;
    } cases[] = {
        {"independent features", recipes(3000, 17, 1), false},
        {"compositions summing to 100", recipes(2500, 9, 2, 100.0), true},
        {"more features than rows, in several tiles and stretches", recipes(150, 300, 3), false},
        {"wide compositions in several blocks of rows", recipes(500, 140, 7, 100.0), true},
    };
    constexpr double kLambda = 0.7;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<ApplicabilityDomain> domain = applicabilityDomain(c.rows, kLambda);
        ASSERT_TRUE(domain);
        const std::size_t p = c.rows.front().size();
        // ZᵀZ + λI from the standardised rows, one product at a time, times the inverse: I.
        std::vector<double> ridge(p * p, 0.0);
        for (const auto& row : c.rows) {
            for (std::size_t i = 0; i < p; ++i)
                for (std::size_t j = 0; j < p; ++j)
                    ridge[i * p + j] += (row[i] - domain->mean[i]) / domain->deviation[i] * (row[j] - domain->mean[j]) /
                                        domain->deviation[j];
        }
        for (std::size_t i = 0; i < p; ++i) ridge[i * p + i] += kLambda;
        for (std::size_t i = 0; i < p; ++i) {
            for (std::size_t k = 0; k < p; ++k) {
                double product = 0.0;
                for (std::size_t j = 0; j < p; ++j) product += domain->inverse[i * p + j] * ridge[j * p + k];
                EXPECT_NEAR(product, i == k ? 1.0 : 0.0, 1e-9) << i << ", " << k;
            }
        }
        double largest = 0.0;
        double spread = 0.0;
        const std::optional<ConstantSum> sum = constantFeatureSum(c.rows);
        for (const auto& row : c.rows) {
            const double h = leverage(*domain, row.data());
            EXPECT_EQ(h, plainLeverage(*domain, row));
            largest = std::max(largest, h);
            if (sum) {
                double total = 0.0;
                for (const double v : row) total += v;
                spread = std::max(spread, std::abs(total - sum->total));
            }
        }
        EXPECT_EQ(domain->maxLeverage, largest);
        ASSERT_EQ(domain->featureTotal.has_value(), c.composition);
        EXPECT_EQ(domain->totalSpread, spread);
    }
}

TEST(ApplicabilityDomain, FromTheFitsNormalEquationsIsTheSameToTheBit) {
    // ZᵀZ taken from DᵀD, and the feature total from the scaling's means, must be the
    // domain's own sums: one differing bit moves the inverse, every leverage and the
    // totals the model files and verdicts show.
    const struct {
        const char* name;
        Matrix rows;
    } cases[] = {
        {"independent features over many row blocks", recipes(5003, 23, 4)},
        {"compositions summing to 100", recipes(777, 6, 5, 100.0)},
        {"a single feature", recipes(64, 1, 6)},
    };
    constexpr double kLambda = 0.3;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<double> targets(c.rows.size(), 1.5);
        const RowSelection all{&c.rows};
        const Scaling features = featureScaling(all, c.rows.front().size());
        const NormalEquations equations = normalEquations(all, targets, features, labelScaling(targets));
        const std::optional<ConstantSum> sum = constantFeatureSum(c.rows);
        const std::optional<ConstantSum> sharedSum = constantFeatureSum(c.rows, features.mean);
        ASSERT_EQ(sharedSum.has_value(), sum.has_value());
        if (sum) {
            EXPECT_EQ(sharedSum->total, sum->total);
            EXPECT_EQ(sharedSum->largestMeanColumn, sum->largestMeanColumn);
        }
        const std::optional<ApplicabilityDomain> alone = applicabilityDomain(c.rows, kLambda);
        const std::optional<ApplicabilityDomain> shared =
            applicabilityDomain(c.rows, features, equations, kLambda, sharedSum);
        ASSERT_TRUE(alone);
        ASSERT_TRUE(shared);
        EXPECT_EQ(shared->mean, alone->mean);
        EXPECT_EQ(shared->deviation, alone->deviation);
        EXPECT_EQ(shared->inverse, alone->inverse);
        EXPECT_EQ(shared->maxLeverage, alone->maxLeverage);
        EXPECT_EQ(shared->featureTotal, alone->featureTotal);
        EXPECT_EQ(shared->totalSpread, alone->totalSpread);
    }
}

}  // namespace
}  // namespace matfit
