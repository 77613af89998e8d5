// The residual file as a fit writes it.
#include <algorithm>
#include <filesystem>

#include <gtest/gtest.h>

#include "engine/files/file_replace.h"
#include "engine/files/residual_csv.h"
#include "engine/text/number_text.h"
#include "support/diag_capture.h"
#include "support/scratch_folder.h"

namespace matfit {
namespace {

/// A fit's figures, without samples.
RidgeFit fitFigures() {
    RidgeFit fit;
    fit.model.coef = {2.5, -0.125, -0.25, -0.375};
    fit.model.lambda = 0.2000009800000001;
    fit.model.mse = 0.5;
    fit.model.rmse = 0.7071067811865476;
    fit.model.r2 = 0.95;
    return fit;
}

TEST(ExportResults, WritesMetricsThenOneLinePerSample) {
    test::ScratchFolder dir;
    test::DiagCapture diag;
    RidgeFit fit = fitFigures();
    fit.y_true = {1, 2, 3, 4};
    fit.y_pred = {1.5, 2, 3, 4};
    fit.abs_residuals = {0.5, 0, 0};  // one sample was invalid
    fit.rel_residuals = {12.3456, 0, 0.004};
    const std::string path = dir.file("r.csv");
    ASSERT_TRUE(exportResults(path, "density", fit));
    const std::vector<std::string> expected = {
        "\xc4\xbf\xb1\xea,\xa6\xcb,R2,MSE,RMSE",
        "density,0.200001,0.950000,0.500000,0.707107",
        "\xd1\xf9\xb1\xbe\xb1\xe0\xba\xc5,\xca\xb5\xd1\xe9\xd6\xb5,\xd4\xa4\xb2\xe2\xd6\xb5,"
        "\xbe\xf8\xb6\xd4\xb2\xd0\xb2\xee,\xcf\xe0\xb6\xd4\xb2\xd0\xb2\xee(%)",
        "1,1.000000,1.500000,0.500000,12.35",
        "2,2.000000,2.000000,0.000000,0.00",
        "3,3.000000,3.000000,0.000000,0.00",
        "4,4.000000,4.000000,0.000000,0.00",
    };
    EXPECT_EQ(test::crlfLines(test::readFile(path)), expected);
    EXPECT_EQ(diag.output, std::vector<std::string>{"[提示] 结果已导出到：" + path});
}

TEST(ExportResults, MissingPredictionsAreWrittenAsZero) {
    test::ScratchFolder dir;
    test::DiagCapture diag;
    RidgeFit fit = fitFigures();
    fit.y_true = {1, 2};
    const std::string path = dir.file("r.csv");
    ASSERT_TRUE(exportResults(path, "density", fit));
    EXPECT_EQ(test::crlfLines(test::readFile(path)).back(), "2,2.000000,0.000000,0.000000,0.00");
}

TEST(ExportResults, AFitWithoutSomeRowsNumbersTheOthersAsTheDataGridDoes) {
    test::ScratchFolder dir;
    test::DiagCapture diag;
    RidgeFit fit = fitFigures();
    fit.y_true = {1, 2, 3};
    fit.y_pred = {1, 2, 3};
    const std::string path = dir.file("r.csv");
    ASSERT_TRUE(exportResults(path, "density", fit, {0, 2, 3}));
    const std::vector<std::string> lines = test::crlfLines(test::readFile(path));
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[3].substr(0, 2), "2,");
    EXPECT_EQ(lines[4].substr(0, 2), "5,");
    EXPECT_EQ(lines[5].substr(0, 2), "6,");
}

TEST(ExportResults, ManySamplesAreWrittenInOrderWithTheRowsLeftOutSkipped) {
    // Counts around the parts the lines are formatted in, some thousands each, several
    // parts to a batch; rows left out at the start, at part boundaries and in runs.
    struct Case {
        std::size_t samples;
        ExcludedRows excluded;
    };
    const Case cases[] = {
        {0, {}},
        {1, {0}},
        {4096, {}},
        {4097, {4095, 4096, 4097}},
        {70001, {0, 1, 2, 8191, 8192, 30000, 30001, 30002, 70003}},
    };
    for (const Case& c : cases) {
        test::ScratchFolder dir;
        test::DiagCapture diag;
        RidgeFit fit = fitFigures();
        for (std::size_t i = 0; i < c.samples; ++i) {
            const double x = static_cast<double>(i);
            fit.y_true.push_back(x * 0.5 + 0.1234567);
            fit.y_pred.push_back(x * 0.25 - 3.0000005);
            fit.abs_residuals.push_back(x / 3.0);
            fit.rel_residuals.push_back(-x / 7.0);
        }
        fit.y_pred.resize(c.samples / 2);  // the rest written as zero
        const std::string path = dir.file("r.csv");
        ASSERT_TRUE(exportResults(path, "density", fit, c.excluded));
        const std::vector<std::string> lines = test::crlfLines(test::readFile(path));
        ASSERT_EQ(lines.size(), c.samples + 3) << c.samples;
        std::size_t row = 0;
        for (std::size_t i = 0; i < c.samples; ++i, ++row) {
            while (std::find(c.excluded.begin(), c.excluded.end(), row) != c.excluded.end()) ++row;
            const std::string expected = std::to_string(row + 1) + "," + formatFixed(fit.y_true[i], 6) + "," +
                                         formatFixed(i < fit.y_pred.size() ? fit.y_pred[i] : 0.0, 6) + "," +
                                         formatFixed(fit.abs_residuals[i], 6) + "," +
                                         formatFixed(fit.rel_residuals[i], 2);
            ASSERT_EQ(lines[i + 3], expected) << c.samples << " samples, line " << i + 4;
        }
    }
}

TEST(ExportResults, AnUnwritableTargetIsReportedAsAFailure) {
    test::DiagCapture diag;
    EXPECT_FALSE(exportResults("/nonexistent/r.csv", "density", fitFigures()));
    EXPECT_EQ(diag.error, std::vector<std::string>{"[错误] 无法打开文件：/nonexistent/r.csv"});
}

TEST(ExportResults, AFailedWriteIsReportedAndKeepsThePreviousFile) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    test::ScratchFolder dir;
    const std::string path = dir.write("r.csv", "previous residuals");
    // Every temporary file lands on a full device: the data is written, the flush fails.
    const TemporaryFileOpener previous =
        setTemporaryFileOpener([](const std::string&) { return std::fopen("/dev/full", "wb"); });
    test::DiagCapture diag;
    RidgeFit fit = fitFigures();
    fit.y_true = {1};
    EXPECT_FALSE(exportResults(path, "density", fit));
    setTemporaryFileOpener(previous);
    EXPECT_TRUE(diag.output.empty());
    EXPECT_EQ(diag.error, std::vector<std::string>{"[错误] 写入文件失败：" + path});
    EXPECT_EQ(test::readFile(path), "previous residuals");
}

}  // namespace
}  // namespace matfit
