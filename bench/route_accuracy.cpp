// route_accuracy OUT_DIR: builds ill-conditioned data sets, writes each to OUT_DIR/<name>.csv
// and prints, as JSON on stdout, the standardised coefficients [β₀, β₁…βp] that every
// route of the ridge solve gives for a few λ: the step-by-step normal equations, the
// LAPACK form for a single λ (Cholesky) and the LAPACK form for all λ at once (one
// tridiagonal reduction). bench/high_precision_ridge.py compares them with a 50-digit
// solve of the same CSV values. Every number is written with 17 significant digits, so
// it reads back as the same double.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/numerics/ridge_equations.h"

namespace {

using matfit::Matrix;

struct DataSet {
    std::string name;
    Matrix x;
    std::vector<double> y;
};

const std::vector<double> kLambdas{1e-6, 1e-3, 0.1, 10.0};

/// Glass-like recipes in percent with two decimals: three major oxides, many minor ones
/// that are often absent. Each row sums to exactly 100.00 in hundredths (its largest
/// share takes the rounding remainder), so the columns are collinear with the intercept.
/// The target is a linear property of the shares plus noise.
DataSet recipes(std::string name, std::size_t rows, std::size_t columns, std::uint64_t seed) {
    std::mt19937_64 random(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::normal_distribution<double> noise(0.0, 0.01);
    std::vector<double> factor(columns);
    for (double& f : factor) f = 1.5 + 4.0 * unit(random);
    DataSet data{std::move(name), {}, {}};
    for (std::size_t i = 0; i < rows; ++i) {
        std::vector<double> share(columns);
        double total = 0.0;
        for (std::size_t j = 0; j < columns; ++j) {
            const double weight = j < 3 ? 20.0 : (unit(random) < 0.4 ? 0.0 : 3.0);
            share[j] = weight * unit(random);
            total += share[j];
        }
        std::vector<long long> hundredths(columns);
        long long sum = 0;
        std::size_t largest = 0;
        for (std::size_t j = 0; j < columns; ++j) {
            hundredths[j] = std::llround(share[j] * 10000.0 / total);
            sum += hundredths[j];
            if (hundredths[j] > hundredths[largest]) largest = j;
        }
        hundredths[largest] += 10000 - sum;
        double property = 0.0;
        for (std::size_t j = 0; j < columns; ++j) {
            share[j] = static_cast<double>(hundredths[j]) / 100.0;
            property += share[j] * factor[j] / 100.0;
        }
        data.x.push_back(std::move(share));
        data.y.push_back(property + noise(random));
    }
    return data;
}

/// Recipes whose every odd column is replaced by the column before it plus normal noise
/// with deviation `spread` (in percent): pairs of nearly equal columns, which no longer
/// sum to 100.
DataSet nearDuplicates(std::string name, std::size_t rows, std::size_t columns, double spread, std::uint64_t seed) {
    DataSet data = recipes(std::move(name), rows, columns, seed);
    std::mt19937_64 random(seed + 1);
    std::normal_distribution<double> noise(0.0, spread);
    for (std::vector<double>& row : data.x) {
        for (std::size_t j = 1; j < columns; j += 2) row[j] = row[j - 1] + noise(random);
    }
    return data;
}

void writeCsv(const DataSet& data, const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (!file) throw std::runtime_error("cannot write " + path);
    const std::size_t p = data.x.front().size();
    for (std::size_t j = 0; j < p; ++j) std::fprintf(file, "x%zu,", j + 1);
    std::fprintf(file, "y\n");
    for (std::size_t i = 0; i < data.x.size(); ++i) {
        for (double v : data.x[i]) std::fprintf(file, "%.17g,", v);
        std::fprintf(file, "%.17g\n", data.y[i]);
    }
    std::fclose(file);
}

/// A JSON array of 17-digit numbers; [] for a singular system.
void printNumbers(const std::vector<double>& values) {
    std::printf("[");
    for (std::size_t i = 0; i < values.size(); ++i) std::printf("%s%.17g", i ? ", " : "", values[i]);
    std::printf("]");
}

void printRoute(const char* name, const std::vector<std::vector<double>>& perLambda, bool last) {
    std::printf("      \"%s\": [\n", name);
    for (std::size_t k = 0; k < perLambda.size(); ++k) {
        std::printf("        ");
        printNumbers(perLambda[k]);
        std::printf(k + 1 < perLambda.size() ? ",\n" : "\n");
    }
    std::printf("      ]%s\n", last ? "" : ",");
}

const char* formName(const matfit::RidgeEquations& form) {
    static const char* const names[] = {"normal", "Gram", "kernel"};
    return names[form.index()];
}

void printRoutes(const DataSet& data, const std::string& csv, bool last) {
    using namespace matfit;
    const RowSelection rows{&data.x};
    const std::size_t p = data.x.front().size();
    const Scaling features = featureScaling(rows, p);
    const Scaling labels = labelScaling(data.y);
    const NormalEquations normal = normalEquations(rows, data.y, features, labels);
    const RidgeEquations lapack = ridgeEquations(rows, data.y, features, labels);
    std::vector<std::vector<double>> stepByStep, cholesky;
    for (double lambda : kLambdas) {
        stepByStep.push_back(solveStandardizedRidge(normal, lambda));
        cholesky.push_back(solveStandardizedRidge(lapack, lambda));
    }
    const std::vector<std::vector<double>> batch = solveStandardizedRidge(lapack, kLambdas);

    std::printf("    {\"name\": \"%s\", \"csv\": \"%s\", \"rows\": %zu, \"columns\": %zu, \"form\": \"%s\",\n",
                data.name.c_str(), csv.c_str(), data.x.size(), p, formName(lapack));
    std::printf("      \"lambdas\": ");
    printNumbers(kLambdas);
    std::printf(",\n");
    printRoute("step_by_step", stepByStep, false);
    printRoute("cholesky", cholesky, false);
    printRoute("batch", batch, true);
    std::printf("    }%s\n", last ? "" : ",");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: route_accuracy OUT_DIR > routes.json\n");
        return 1;
    }
    const std::string dir = argv[1];
    const std::vector<DataSet> sets{
        recipes("recipes_150x400", 400, 150, 20261215),
        nearDuplicates("near_duplicates_150x400", 400, 150, 1e-5, 20261216),
        recipes("wide_recipes_300x120", 120, 300, 20261217),
    };
    std::printf("{\n  \"datasets\": [\n");
    for (std::size_t s = 0; s < sets.size(); ++s) {
        const std::string csv = dir + "/" + sets[s].name + ".csv";
        writeCsv(sets[s], csv);
        printRoutes(sets[s], csv, s + 1 == sets.size());
    }
    std::printf("  ]\n}\n");
    return 0;
}
