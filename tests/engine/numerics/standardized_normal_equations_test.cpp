// The scalings and normal equations of several folds built in one walk over the rows
// must be those of one plain pass over each fold's rows, to the bit.
#include <cmath>
#include <random>
#include <utility>

#include <gtest/gtest.h>

#include "engine/numerics/standardized_normal_equations.h"

namespace matfit {
namespace {

Matrix randomRows(std::size_t n, std::size_t p, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(-3.0, 7.0);
    Matrix rows(n, std::vector<double>(p));
    for (auto& row : rows)
        for (auto& v : row) v = unit(random);
    return rows;
}

/// DᵀD and Dᵀys of the selected rows as the plain product adds them: every entry from
/// 0, one row after another.
NormalEquations plainProduct(const RowSelection& rows, const std::vector<double>& y, const Scaling& features,
                             const Scaling& labels) {
    const std::size_t q = features.mean.size() + 1;
    NormalEquations plain{q, Matrix(q, std::vector<double>(q, 0.0)), Matrix(q, std::vector<double>(1, 0.0))};
    std::vector<double> d(q, 1.0);
    rows.forEach([&](const std::vector<double>& row, std::size_t i) {
        for (std::size_t j = 0; j + 1 < q; ++j) d[j + 1] = (row[j] - features.mean[j]) / features.deviation[j];
        const double ys = (y[i] - labels.mean[0]) / labels.deviation[0];
        for (std::size_t a = 0; a < q; ++a) {
            for (std::size_t b = 0; b < q; ++b) plain.gram[a][b] += d[a] * d[b];
            plain.rhs[a][0] += d[a] * ys;
        }
    });
    return plain;
}

/// Mean and floored population deviation of each of the first `columns` values of the
/// selected rows, as one pass per column adds them: every sum from 0, row after row.
Scaling plainScaling(const RowSelection& rows, std::size_t columns) {
    Scaling plain;
    const double n = static_cast<double>(rows.size());
    for (std::size_t j = 0; j < columns; ++j) {
        double sum = 0.0;
        rows.forEach([&](const std::vector<double>& row, std::size_t) { sum += row[j]; });
        const double mean = sum / n;
        double squares = 0.0;
        rows.forEach([&](const std::vector<double>& row, std::size_t) { squares += (row[j] - mean) * (row[j] - mean); });
        const double deviation = std::sqrt(squares / n);
        plain.mean.push_back(mean);
        plain.deviation.push_back(deviation < kDeviationFloor ? 1.0 : deviation);
    }
    return plain;
}

/// Generated rows and the block each of their selections leaves out.
struct SelectionCase {
    const char* name;
    std::size_t n, p;
    std::vector<std::pair<std::size_t, std::size_t>> skipped;
};

TEST(FeatureScalings, SeveralSelectionsInOneWalkEqualOnePassOverEachToTheBit) {
    const SelectionCase cases[] = {
        {"one selection of every row, fewer columns than a cache line", 13, 3, {{0, 0}}},
        {"five folds and every row, on several threads", 5003, 19,
         {{0, 1000}, {1000, 2000}, {2000, 3000}, {3000, 4000}, {4000, 5003}, {0, 0}}},
        {"left-out blocks across the walk's blocks, a constant column", 4099, 24, {{37, 1041}, {1, 4098}, {4090, 4099}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Matrix rows = randomRows(c.n, c.p, static_cast<unsigned>(c.n + c.p));
        for (auto& row : rows) row[c.p / 2] = 2.5;
        std::vector<RowSelection> selections;
        for (const auto& [begin, end] : c.skipped) selections.push_back({&rows, begin, end});
        const std::vector<Scaling> together = featureScalings(selections, c.p);
        ASSERT_EQ(together.size(), selections.size());
        for (std::size_t k = 0; k < selections.size(); ++k) {
            const Scaling alone = plainScaling(selections[k], c.p);
            EXPECT_EQ(together[k].mean, alone.mean) << "selection " << k;
            EXPECT_EQ(together[k].deviation, alone.deviation) << "selection " << k;
        }
    }
}

TEST(NormalEquations, SeveralSelectionsInOneWalkEqualThePlainProductOfEachToTheBit) {
    const SelectionCase cases[] = {
        {"one selection of every row", 20, 3, {{0, 0}}},
        {"five folds, rows not a multiple of a block", 37, 6, {{0, 7}, {7, 14}, {14, 21}, {21, 28}, {28, 37}}},
        {"folds of one row and of almost all", 30, 11, {{0, 1}, {1, 29}, {29, 30}}},
        {"many coefficients, in several bands", 50, 60, {{0, 10}, {10, 20}, {40, 50}}},
        {"five folds and every row, each in bands of its own", 3001, 40,
         {{0, 600}, {600, 1200}, {1200, 1800}, {1800, 2400}, {2400, 3001}, {0, 0}}},
        {"one feature, more cores than rows of DᵀD", 2003, 1, {{0, 400}, {1601, 2003}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Matrix rows = randomRows(c.n, c.p, static_cast<unsigned>(c.n * c.p));
        std::vector<double> y(c.n);
        for (std::size_t i = 0; i < c.n; ++i) y[i] = rows[i][0] * 0.5 - rows[i][c.p - 1] + static_cast<double>(i % 3);
        std::vector<RowSelection> selections;
        std::vector<Scaling> features, labels;
        for (const auto& [begin, end] : c.skipped) {
            selections.push_back({&rows, begin, end});
            features.push_back(featureScaling(selections.back(), c.p));
            labels.push_back(labelScaling(y, begin, end));
        }
        const std::vector<NormalEquations> together = normalEquations(selections, y, features, labels);
        ASSERT_EQ(together.size(), selections.size());
        for (std::size_t k = 0; k < selections.size(); ++k) {
            const NormalEquations alone = plainProduct(selections[k], y, features[k], labels[k]);
            EXPECT_EQ(together[k].q, c.p + 1);
            EXPECT_EQ(together[k].gram, alone.gram) << "selection " << k;
            EXPECT_EQ(together[k].rhs, alone.rhs) << "selection " << k;
        }
    }
}

}  // namespace
}  // namespace matfit
