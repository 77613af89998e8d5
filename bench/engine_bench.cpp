// Engine benchmarks at the sizes engineers meet: 1k × 10, 10k × 30 and 100k × 50.
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>

#include <benchmark/benchmark.h>

#include "dataset.h"
#include "engine/commands/fit_command.h"
#include "engine/data/data_set.h"
#include "engine/files/model_csv.h"
#include "engine/files/residual_csv.h"
#include "engine/model/applicability_domain.h"
#include "engine/model/bootstrap.h"
#include "engine/model/model_checks.h"
#include "engine/model/ridge_model.h"
#include "engine/numerics/standardized_normal_equations.h"
#include "engine/platform/large_pages.h"
#include "engine/text/diagnostics.h"

namespace {

using namespace matfit;

/// The data file at `path` read and prepared, as a load does it.
std::shared_ptr<const DataSet> loadDataSet(const std::string& path) {
    DataSet set = readDataSet(path, DataFileReading{});
    if (set.status != LoadStatus::Loaded) throw std::runtime_error("cannot load " + path);
    return prepareDataSet(std::move(set));
}

/// A generated data file, loaded once per size and kept for the process.
struct LoadedSet {
    std::string path;
    std::shared_ptr<const DataSet> data;
    const Matrix& rows() const { return data->rows; }
    const std::vector<double>& targets() const { return data->targets; }
};

const LoadedSet& loadedSet(std::size_t rows, std::size_t features) {
    static std::map<std::pair<std::size_t, std::size_t>, LoadedSet> sets;
    auto [it, inserted] = sets.try_emplace({rows, features});
    if (inserted) {
        LoadedSet& set = it->second;
        set.path = (std::filesystem::temp_directory_path() /
                     ("matfit-bench-" + std::to_string(rows) + "x" + std::to_string(features) + ".csv"))
                       .string();
        std::ofstream(set.path, std::ios::binary) << bench::makeDatasetCsv(rows, features);
        set.data = loadDataSet(set.path);
    }
    return it->second;
}

/// Benchmarks measure the work, not the diagnostic lines.
const ScopedDiagSink& silence() {
    static const ScopedDiagSink sink(DiagSink{[](DiagChannel, const std::string&) {}, {}});
    return sink;
}

void sizes(benchmark::internal::Benchmark* b) {
    b->Args({1000, 10})->Args({10000, 30})->Args({100000, 50})->Unit(benchmark::kMillisecond)->UseRealTime();
}

/// A load into memory the process has not used before.
void BM_LoadCsv(benchmark::State& state) {
    silence();
    const LoadedSet& set = loadedSet(state.range(0), state.range(1));
    for (auto _ : state) {
        std::shared_ptr<const DataSet> data = loadDataSet(set.path);
        benchmark::DoNotOptimize(data.get());
        state.PauseTiming();
        data.reset();  // freeing the data set is not part of the load
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadCsv)->Apply(sizes);

/// Loading again into a running program: the new data set is read while the previous
/// one is still held, which is freed once the new one takes its place.
void BM_Reload(benchmark::State& state) {
    silence();
    const LoadedSet& set = loadedSet(state.range(0), state.range(1));
    std::shared_ptr<const DataSet> held = loadDataSet(set.path);  // the load before, not timed
    for (auto _ : state) {
        std::shared_ptr<const DataSet> next = loadDataSet(set.path);
        held = std::move(next);
        benchmark::DoNotOptimize(held.get());
    }
}
BENCHMARK(BM_Reload)->Apply(sizes);

void BM_LambdaSearch(benchmark::State& state) {
    silence();
    const LoadedSet& set = loadedSet(state.range(0), state.range(1));
    for (auto _ : state) {
        benchmark::DoNotOptimize(crossValidateLambda(set.rows(), set.targets(), kFitFolds, kFitLambdaLo, kFitLambdaHi,
                                                     kFitLambdaSteps));
    }
}
BENCHMARK(BM_LambdaSearch)->Apply(sizes);

/// The training rows of the λ search's folds and every row, as the search selects them.
std::vector<RowSelection> foldSelections(const Matrix& rows) {
    std::vector<RowSelection> selections;
    const std::size_t size = rows.size() / kFitFolds;
    for (int f = 0; f < kFitFolds; ++f) {
        const std::size_t begin = static_cast<std::size_t>(f) * size;
        selections.push_back({&rows, begin, f == kFitFolds - 1 ? rows.size() : begin + size});
    }
    selections.push_back({&rows, 0, 0});
    return selections;
}

/// The scalings of the folds' training rows and of every row, from one walk.
void BM_FoldScalings(benchmark::State& state) {
    const LoadedSet& set = loadedSet(state.range(0), state.range(1));
    const std::vector<RowSelection> selections = foldSelections(set.rows());
    for (auto _ : state) benchmark::DoNotOptimize(featureScalings(selections, set.rows().front().size()));
}
BENCHMARK(BM_FoldScalings)->Apply(sizes);

/// The normal equations of the folds' training rows and of every row, from one walk.
void BM_FoldNormalEquations(benchmark::State& state) {
    const LoadedSet& set = loadedSet(state.range(0), state.range(1));
    const std::vector<RowSelection> selections = foldSelections(set.rows());
    const std::vector<Scaling> features = featureScalings(selections, set.rows().front().size());
    std::vector<Scaling> labels;
    for (const RowSelection& selection : selections)
        labels.push_back(labelScaling(set.targets(), selection.skipBegin, selection.skipEnd));
    for (auto _ : state) benchmark::DoNotOptimize(normalEquations(selections, set.targets(), features, labels));
}
BENCHMARK(BM_FoldNormalEquations)->Apply(sizes);

/// The applicability domain of every row from the fit's scaling and normal equations,
/// as the fit command works it out.
void BM_ApplicabilityDomain(benchmark::State& state) {
    const LoadedSet& set = loadedSet(state.range(0), state.range(1));
    const RowSelection all{&set.rows()};
    const Scaling features = featureScaling(all, set.rows().front().size());
    const NormalEquations equations = normalEquations(all, set.targets(), features, labelScaling(set.targets()));
    const std::optional<ConstantSum> sum = constantFeatureSum(set.rows(), features.mean);
    for (auto _ : state) benchmark::DoNotOptimize(applicabilityDomain(set.rows(), features, equations, 0.6, sum));
}
BENCHMARK(BM_ApplicabilityDomain)->Apply(sizes);

void BM_FinalFit(benchmark::State& state) {
    silence();
    const LoadedSet& set = loadedSet(state.range(0), state.range(1));
    for (auto _ : state) benchmark::DoNotOptimize(fitRidge(set.rows(), set.targets(), 0.6));
}
BENCHMARK(BM_FinalFit)->Apply(sizes);

void BM_FitCommand(benchmark::State& state) {
    silence();
    const LoadedSet& set = loadedSet(state.range(0), state.range(1));
    // The user's second click on "拟合" with the same data: the fit and its rows exist.
    Workspace workspace;
    workspace.data = set.data;
    workspace.featureRows = std::shared_ptr<const Matrix>(set.data, &set.data->rows);
    workspace.targetValues = std::shared_ptr<const std::vector<double>>(set.data, &set.data->targets);
    fitInPlace(workspace, 1);
    for (auto _ : state) benchmark::DoNotOptimize(fitInPlace(workspace, 1));
}
BENCHMARK(BM_FitCommand)->Apply(sizes);

void BM_Export(benchmark::State& state) {
    silence();
    const LoadedSet& set = loadedSet(state.range(0), state.range(1));
    const std::optional<RidgeFit> fit = fitRidge(set.rows(), set.targets(), 0.6);
    if (!fit) {
        state.SkipWithError("the fit gave no model");
        return;
    }
    const ColumnSelection everyColumn;
    const std::string modelPath = set.path + "_model.csv";
    const std::string residualPath = set.path + "_residuals.csv";
    for (auto _ : state) {
        benchmark::DoNotOptimize(exportModel(modelPath, *set.data, everyColumn, fit->model));
        benchmark::DoNotOptimize(exportResults(residualPath, set.data->propertyName, *fit));
    }
}
BENCHMARK(BM_Export)->Apply(sizes);

/// 200 refits on resampled rows at BM_FinalFit's λ; seconds per run at 100 000 × 50, so two runs.
void BM_Bootstrap200(benchmark::State& state) {
    silence();
    const LoadedSet& set = loadedSet(state.range(0), state.range(1));
    for (auto _ : state) benchmark::DoNotOptimize(bootstrapCoefficientIntervals(set.rows(), set.targets(), 0.6, 200, 1));
}
BENCHMARK(BM_Bootstrap200)->Apply(sizes)->Iterations(2);

}  // namespace

// The programs' own start-up, so the benchmarks see their memory behaviour.
int main(int argc, char** argv) {
    matfit::useLargePagesForHeap();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
