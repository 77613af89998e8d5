// Fuzzes the data file reader and everything a fit does with what it loaded: header,
// rows, extraction from a start column, λ search, final fit, predictions and export;
// and the recipe file reader on the same bytes.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "engine/commands/fit_command.h"
#include "engine/data/data_set.h"
#include "engine/data/recipe_table.h"
#include "engine/files/model_csv.h"
#include "engine/files/residual_csv.h"
#include "engine/text/diagnostics.h"

namespace {

const std::filesystem::path& workDir() {
    static const std::filesystem::path dir = [] {
        auto path = std::filesystem::temp_directory_path() / ("matfit-fuzz-csv-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(path);
        return path;
    }();
    return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace matfit;
    static const ScopedDiagSink quiet(DiagSink{[](DiagChannel, const std::string&) {}, {}});
    if (size == 0) return 0;
    // The first byte picks the start column; the rest is the file.
    const int startCol = static_cast<int>(data[0] % 8) - 1;
    const std::string path = (workDir() / "data.csv").string();
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data + 1),
                                                                    static_cast<std::streamsize>(size - 1));
    readRecipeTable(path, {});
    DataSet read = readDataSet(path, DataFileReading{(data[0] & 0x80) == 0, {}});
    if (read.status != LoadStatus::Loaded) return 0;
    Workspace workspace;
    workspace.data = prepareDataSet(std::move(read));
    workspace.featureRows = std::shared_ptr<const Matrix>(workspace.data, &workspace.data->rows);
    workspace.targetValues = std::shared_ptr<const std::vector<double>>(workspace.data, &workspace.data->targets);
    if (fitInPlace(workspace, startCol + 1).ok() && workspace.fit) {
        exportModel(path + "_model.csv", *workspace.data, workspace.columns, workspace.fit->model);
        exportResults(path + "_residuals.csv", workspace.data->propertyName, *workspace.fit);
    }
    return 0;
}
