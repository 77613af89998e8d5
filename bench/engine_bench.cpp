// Engine benchmarks at the sizes engineers meet: 1k × 10, 10k × 30 and 100k × 50.
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

#include <benchmark/benchmark.h>

#include "dataset.h"
#include "engine/model/bootstrap.h"
#include "engine/text/diagnostics.h"
#include "engine/commands/fit_command.h"
#include "engine/platform/large_pages.h"
#include "engine/model/ridge_reg.h"

namespace {

using namespace matfit;

/// A generated data file, loaded once per size and kept for the process.
struct LoadedSet {
    std::string path;
    RidgeReg model;
    Matrix rows;
    std::vector<double> targets;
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
        set.model.loadCsv(set.path, set.rows, set.targets, true);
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

/// A load into a fresh model, whose memory the process has not used before.
void BM_LoadCsv(benchmark::State& state) {
    silence();
    const LoadedSet& set = loadedSet(state.range(0), state.range(1));
    struct Target {
        RidgeReg model;
        Matrix rows;
        std::vector<double> targets;
    };
    for (auto _ : state) {
        auto target = std::make_unique<Target>();
        benchmark::DoNotOptimize(target->model.loadCsv(set.path, target->rows, target->targets, true));
        state.PauseTiming();
        target.reset();  // freeing the data set is not part of the load
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadCsv)->Apply(sizes);

/// Loading again into a running program: the previous data set's memory is reused.
void BM_Reload(benchmark::State& state) {
    silence();
    const LoadedSet& set = loadedSet(state.range(0), state.range(1));
    RidgeReg model;
    Matrix rows;
    std::vector<double> targets;
    model.loadCsv(set.path, rows, targets, true);  // the load before, not timed
    for (auto _ : state) benchmark::DoNotOptimize(model.loadCsv(set.path, rows, targets, true));
}
BENCHMARK(BM_Reload)->Apply(sizes);

void BM_LambdaSearch(benchmark::State& state) {
    silence();
    const LoadedSet& set = loadedSet(state.range(0), state.range(1));
    for (auto _ : state) {
        benchmark::DoNotOptimize(crossValidateLambda(set.rows, set.targets, kFitFolds, kFitLambdaLo, kFitLambdaHi,
                                                     kFitLambdaSteps));
    }
}
BENCHMARK(BM_LambdaSearch)->Apply(sizes);

void BM_FinalFit(benchmark::State& state) {
    silence();
    const LoadedSet& set = loadedSet(state.range(0), state.range(1));
    for (auto _ : state) {
        RidgeReg model = set.model;
        benchmark::DoNotOptimize(model.fit(set.rows, set.targets, 0.6));
    }
}
BENCHMARK(BM_FinalFit)->Apply(sizes);

void BM_FitCommand(benchmark::State& state) {
    silence();
    const LoadedSet& set = loadedSet(state.range(0), state.range(1));
    // The user's second click on "拟合" with the same data: the model and its rows exist.
    RidgeReg model = set.model;
    Matrix rows;
    std::vector<PredictionPair> predictions;
    std::vector<double> targets = set.targets;
    Workspace workspace{model, rows, targets, predictions};
    for (auto _ : state) benchmark::DoNotOptimize(fitFromStartColumn(workspace, 1));
}
BENCHMARK(BM_FitCommand)->Apply(sizes);

void BM_Export(benchmark::State& state) {
    silence();
    const LoadedSet& set = loadedSet(state.range(0), state.range(1));
    RidgeReg model = set.model;
    model.fit(set.rows, set.targets, 0.6);
    const std::string modelPath = set.path + "_model.csv";
    const std::string residualPath = set.path + "_residuals.csv";
    for (auto _ : state) {
        benchmark::DoNotOptimize(model.exportModel(modelPath));
        benchmark::DoNotOptimize(model.exportResults(residualPath));
    }
}
BENCHMARK(BM_Export)->Apply(sizes);

/// 200 refits on resampled rows at BM_FinalFit's λ; seconds per run at 100 000 × 50, so two runs.
void BM_Bootstrap200(benchmark::State& state) {
    silence();
    const LoadedSet& set = loadedSet(state.range(0), state.range(1));
    for (auto _ : state) benchmark::DoNotOptimize(bootstrapCoefficientIntervals(set.rows, set.targets, 0.6, 200, 1));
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
