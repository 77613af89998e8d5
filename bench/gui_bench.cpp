// Window and chart benchmarks on the offscreen platform: what the user waits for after
// "加载.CSV数据" (load and grid shown) and after "散点图" / "残差图" (chart drawn).
#include <QApplication>
#include <QLabel>
#include <QPixmap>

#include <filesystem>
#include <fstream>
#include <map>

#include <benchmark/benchmark.h>
#include <qcustomplot.h>

#include "charts/cursor_readout.h"
#include "charts/offscreen_charts.h"
#include "charts/residual_chart.h"
#include "charts/scatter_chart.h"
#include "app/dialog_seams.h"
#include "app/fm_main.h"
#include "dataset.h"
#include "engine/text/diagnostics.h"
#include "engine/commands/chart_figures_command.h"
#include "engine/commands/fit_command.h"
#include "engine/commands/load_command.h"
#include "engine/platform/large_pages.h"

namespace {

using namespace matfit;

std::string datasetFile(std::size_t rows, std::size_t features) {
    static std::map<std::pair<std::size_t, std::size_t>, std::string> files;
    auto [it, inserted] = files.try_emplace({rows, features});
    if (inserted) {
        it->second = (std::filesystem::temp_directory_path() /
                      ("matfit-gui-bench-" + std::to_string(rows) + "x" + std::to_string(features) + ".csv"))
                         .string();
        std::ofstream(it->second, std::ios::binary) << bench::makeDatasetCsv(rows, features);
    }
    return it->second;
}

/// A fitted model of the data set: its prediction pairs, relative residuals, λ search
/// and chart figures.
struct FittedSet {
    std::vector<PredictionPair> predictions;
    std::vector<double> relResiduals;
    FitResult fit;
    ChartFigures figures;
};

const FittedSet& fittedSet(std::size_t rows, std::size_t features) {
    static std::map<std::pair<std::size_t, std::size_t>, FittedSet> sets;
    auto [it, inserted] = sets.try_emplace({rows, features});
    if (inserted) {
        Workspace workspace;
        loadDataFile(workspace, datasetFile(rows, features));
        it->second.fit = fitInPlace(workspace, 1);
        it->second.predictions = workspace.pairs();
        it->second.relResiduals = workspace.fit->rel_residuals;
        it->second.figures =
            chartFigures(it->second.predictions, it->second.relResiduals, workspace.fit->model.rmse, {".", ","});
    }
    return it->second;
}

void sizes(benchmark::internal::Benchmark* b) {
    b->Args({1000, 10})->Args({10000, 30})->Args({100000, 50})->Unit(benchmark::kMillisecond)->UseRealTime();
}

/// Load command on a shown window until the grid has painted: the window's first load.
void BM_WindowLoadAndGrid(benchmark::State& state) {
    const QString file = QString::fromStdString(datasetFile(state.range(0), state.range(1)));
    setOpenFileChooser([&](QWidget*, const OpenDialog&) { return file; });
    for (auto _ : state) {
        state.PauseTiming();
        {
            TfrmMain window;
            window.show();
            state.ResumeTiming();
            window.btnLoadCSVClick();
            window.sgData->viewport()->repaint();
            state.PauseTiming();  // closing the window is not part of the load
        }
        state.ResumeTiming();
    }
    setOpenFileChooser({});
}
BENCHMARK(BM_WindowLoadAndGrid)->Apply(sizes);

/// The same in a window that has shown a data set before: its memory is reused.
void BM_WindowReloadAndGrid(benchmark::State& state) {
    const QString file = QString::fromStdString(datasetFile(state.range(0), state.range(1)));
    TfrmMain window;
    window.show();
    setOpenFileChooser([&](QWidget*, const OpenDialog&) { return file; });
    window.btnLoadCSVClick();
    for (auto _ : state) {
        window.btnLoadCSVClick();
        window.sgData->viewport()->repaint();
    }
    setOpenFileChooser({});
}
BENCHMARK(BM_WindowReloadAndGrid)->Apply(sizes);

/// Scatter chart of all predictions drawn into a window-sized image.
void BM_ScatterChart(benchmark::State& state) {
    const FittedSet& set = fittedSet(state.range(0), state.range(1));
    QCustomPlot chart;
    chart.resize(349, 630);
    for (auto _ : state) {
        plotScatterChart(chart, set.predictions, QStringLiteral("密度"), {});
        benchmark::DoNotOptimize(chart.toPixmap(349, 630));
    }
}
BENCHMARK(BM_ScatterChart)->Apply(sizes);

/// A mouse move over the drawn scatter chart: the read-out (series hit test, crosshair
/// layer repainted) and the sample under the pointer, at points spread over the chart.
void BM_ScatterMouseMove(benchmark::State& state) {
    const FittedSet& set = fittedSet(state.range(0), state.range(1));
    QCustomPlot chart;
    chart.resize(349, 630);
    chart.setViewport(chart.rect());
    plotScatterChart(chart, set.predictions, QStringLiteral("密度"), {});
    const SamplePicker samples(set.predictions);
    QLabel readOut;
    QVector<QPointF> positions;
    for (std::size_t i = 0; i < set.predictions.size(); i += set.predictions.size() / 64) {
        const PredictionPair& p = set.predictions[i];
        positions << QPointF(chart.xAxis->coordToPixel(p.trueValue), chart.yAxis->coordToPixel(p.predictedValue));
    }
    qsizetype next = 0;
    for (auto _ : state) {
        const QPointF pos = positions[next++ % positions.size()];
        showCursorValues(chart, pos, readOut);
        benchmark::DoNotOptimize(sampleAt(chart, samples, pos));
    }
}
BENCHMARK(BM_ScatterMouseMove)->Apply(sizes)->Unit(benchmark::kMicrosecond);

/// Residual distribution chart drawn into a window-sized image.
void BM_ResidualChart(benchmark::State& state) {
    const FittedSet& set = fittedSet(state.range(0), state.range(1));
    QCustomPlot chart;
    chart.resize(349, 630);
    for (auto _ : state) {
        plotResidualChart(chart, set.relResiduals, {});
        benchmark::DoNotOptimize(chart.toPixmap(349, 630));
    }
}
BENCHMARK(BM_ResidualChart)->Apply(sizes);

/// matfit-cli --plots: both charts drawn offscreen and saved as PNG files.
void BM_ChartImages(benchmark::State& state) {
    const FittedSet& set = fittedSet(state.range(0), state.range(1));
    const QString folder = QString::fromStdString(std::filesystem::temp_directory_path().string());
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            saveScatterChartImage(set.predictions, QStringLiteral("密度"), folder + "/matfit-bench-scatter.png"));
        benchmark::DoNotOptimize(saveResidualChartImage(set.relResiduals, folder + "/matfit-bench-residuals.png"));
    }
}
BENCHMARK(BM_ChartImages)->Apply(sizes);

/// matfit-cli --plots: each of its four chart images alone, drawn and saved as a PNG file.
void BM_ChartImage(benchmark::State& state, int chart) {
    const FittedSet& set = fittedSet(state.range(0), state.range(1));
    const QString path = QString::fromStdString(
        (std::filesystem::temp_directory_path() / ("matfit-bench-chart-" + std::to_string(chart) + ".png")).string());
    const QString property = QStringLiteral("密度");
    for (auto _ : state) {
        switch (chart) {
            case 0: benchmark::DoNotOptimize(saveScatterChartImage(set.predictions, property, path)); break;
            case 1: benchmark::DoNotOptimize(saveResidualChartImage(set.relResiduals, path)); break;
            case 2:
                benchmark::DoNotOptimize(saveCvCurveChartImage(set.fit.cv, set.fit.lambda, set.fit.lambdaOneSe, path));
                break;
            default: benchmark::DoNotOptimize(saveSignedResidualChartImage(set.figures.signedResiduals, property, path));
        }
    }
}
BENCHMARK_CAPTURE(BM_ChartImage, Scatter, 0)->Apply(sizes);
BENCHMARK_CAPTURE(BM_ChartImage, ResidualDistribution, 1)->Apply(sizes);
BENCHMARK_CAPTURE(BM_ChartImage, CvCurve, 2)->Apply(sizes);
BENCHMARK_CAPTURE(BM_ChartImage, SignedResiduals, 3)->Apply(sizes);

}  // namespace

int main(int argc, char** argv) {
    matfit::useLargePagesForHeap();  // as the programs start
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const ScopedDiagSink quiet(DiagSink{[](DiagChannel, const std::string&) {}, {}});
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
