// matfit-cli: fits a ridge model to a data file and exports it, without a window.
#include <charconv>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>

#include <CLI/CLI.hpp>
#include <QApplication>

#include "qt_support/qt_setup.h"
#include "cli/cli_predict.h"
#include "cli/cli_report.h"
#include "cli/cli_run.h"
#include "engine/commands/start_column.h"
#include "engine/platform/available_memory.h"
#include "engine/platform/large_pages.h"
#include "engine/platform/terminal.h"
#include "matfit_version.h"

namespace {

int runMain(int argc, char** argv) {
    using namespace matfit::cli;
    CLI::App app{"matfit-cli: ridge-regression model of a CSV data file (features first, property last), "
                 "with λ chosen by 5-fold cross-validation; writes DATA.csv_模型.csv and DATA.csv_拟合残差.csv."};
    app.set_version_flag("--version", std::string("matfit-cli ") + MATFIT_VERSION);

    CliOptions options;
    std::string startColumn = "1";
    std::string outDir;
    app.add_option("--start-col", startColumn,
                   "1-based first feature column, read as the window reads 特征开始列 (default 1)")
        ->type_name("N");
    app.add_option("--exclude", options.excludedNames,
                   "feature columns to leave out of the fit, named as in the header (UTF-8), separated by commas")
        ->delimiter(',')
        ->type_name("NAME[,NAME…]");
    app.add_option("--out-dir", outDir, "folder for the exported files (default: beside DATA.csv)")->type_name("DIR");
    app.add_flag("--json", options.json, "print one JSON object instead of the log lines");
    app.add_flag("--quiet", options.quiet, "no developer diagnostics on standard error (failures still say why)");
    app.add_flag("--plots", options.plots,
                 "also save the charts (1200 × 900 PNG) as DATA.csv_散点图.png, DATA.csv_残差分布图.png and "
                 "DATA.csv_交叉验证曲线.png");
    std::optional<std::string> replicates;
    app.add_option("--bootstrap", replicates,
                   "after the fit, 95 % intervals of the coefficients from N resamples of the rows (N ≥ 2)")
        ->type_name("N");
    // Not marked required: "predict" takes the place of DATA.csv.
    app.add_option("DATA.csv", options.dataPath, "data file: header line, feature columns, property last")
        ->type_name("");

    PredictOptions predict;
    std::string predictOutDir;
    CLI::App* predictCommand = app.add_subcommand(
        "predict", "predict new recipes with a saved model; writes NEW.csv_预测.csv with 预测值 and 超出范围");
    predictCommand->add_option("MODEL", predict.modelPath, "DATA.csv_模型.json (full precision) or DATA.csv_模型.csv")
        ->required()
        ->type_name("");
    predictCommand->add_option("NEW.csv", predict.recipesPath, "recipes: header line with the model's feature names")
        ->required()
        ->type_name("");
    predictCommand->add_option("--out-dir", predictOutDir, "folder for NEW.csv_预测.csv (default: beside NEW.csv)")
        ->type_name("DIR");
    predictCommand->add_flag("--json", predict.json, "print one JSON object instead of the log lines");
    predictCommand->add_flag("--quiet", predict.quiet, "no developer diagnostics on standard error");

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // The messages quote the arguments as given.
        std::ostringstream out, err;
        const int code = app.exit(e, out, err);
        printLines(std::cout, out.str());
        printLines(std::cerr, err.str());
        return code == 0 ? kExitOk : kExitUsage;
    }
    if (predictCommand->parsed()) {
        if (!predictOutDir.empty()) predict.outDir = predictOutDir;
        return runPredict(predict, std::cout, std::cerr);
    }
    if (options.dataPath.empty()) {
        std::cerr << "DATA.csv is required\n" << app.help();
        return kExitUsage;
    }
    // The window reads text that holds no integer as column 1; on a command line such a
    // text is more likely a slip, so it is refused.
    const auto start = matfit::parseStartColumn(startColumn);
    if (!start) {
        printLine(std::cerr, "--start-col: not an integer: " + startColumn);
        return kExitUsage;
    }
    options.startColumn = *start;
    if (replicates) {
        // Decimal digits only; runCli refuses a count that is too small.
        int count = 0;
        const char* end = replicates->data() + replicates->size();
        const auto parsed = std::from_chars(replicates->data(), end, count);
        if (parsed.ec != std::errc() || parsed.ptr != end) {
            printLine(std::cerr, "--bootstrap: not an integer: " + *replicates);
            return kExitUsage;
        }
        options.bootstrapReplicates = count;
    }
    if (!outDir.empty()) options.outDir = outDir;
    options.progress = matfit::standardErrorIsTerminal();
    if (!options.plots) return runCli(options, std::cout, std::cerr);
    // The charts are widgets drawn without being shown: no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    matfit::usePrivateRuntimeDir();
    QApplication application(argc, argv);
    return runCli(options, std::cout, std::cerr);
}

}  // namespace

int main(int argc, char** argv) {
    matfit::useLargePagesForHeap();  // before any thread starts
    const int code = runMain(argc, argv);
    if (matfit::addressSpaceIsLimited()) {
        // OpenBLAS starts its threads when it is loaded, and under a tight address-space
        // limit they wait forever for their buffers, while its exit handler waits for
        // them: leave without running exit handlers, once everything has been written.
        std::cout.flush();
        std::cerr.flush();
        std::_Exit(code);
    }
    return code;
}
