/*
 * Checks what RidgeReg writes when it exports its coefficients and its per-sample results, down to
 * the text of each line. fittedModel fills a model by hand instead of running a fit, and the tests
 * alter single fields before exporting. Files are compared as CR LF lines, and DiagCapture
 * supplies the messages that must go with success or failure. Refused and failed exports must
 * leave no new file and no change to an old one.
 */
#include <gtest/gtest.h>

#include "engine/files/file_replace.h"
#include "engine/model/ridge_reg.h"
#include "support/diag_capture.h"
#include "support/scratch_folder.h"

namespace matfit {
namespace {

/// A model as a fit on three raw columns leaves it, fitted from `startCol`.
RidgeReg fittedModel(int startCol) {
    RidgeReg model;
    model.feature_names = {"SiO2", "Al2O3", "Na2O"};
    model.property_name = "density";
    model.feature_min = {60, 1.5, 10};
    model.feature_max = {75, 8, 15.25};
    model.start_col = startCol;
    model.coef.assign(1, 2.5);
    // The value follows the raw column, not the position in coef: column 2 gets -0.375 whatever
    // the start, which lets a test see which column was written.
    for (int i = startCol; i < 3; ++i) model.coef.push_back(-0.125 * (i + 1));
    // This has more digits than the six decimals of the export, so the files show it rounded as
    // 0.200001.
    model.lambda = 0.2000009800000001;
    model.mse = 0.5;
    model.rmse = 0.7071067811865476;
    model.r2 = 0.95;
    return model;
}

TEST(ExportModel, WritesTheModelFileLineByLine) {
    test::ScratchFolder dir;
    test::DiagCapture diag;
    const RidgeReg model = fittedModel(0);
    const std::string path = dir.file("m.csv");
    ASSERT_TRUE(model.exportModel(path));
    const std::vector<std::string> expected = {
        "\xd0\xf2\xba\xc5,\xcc\xd8\xd5\xf7\xc3\xfb,\xc4\xe2\xba\xcf\xcf\xb5\xca\xfd,\xd7\xee\xd0\xa1\xd6\xb5,"
        "\xd7\xee\xb4\xf3\xd6\xb5,density",
        "0,\xbd\xd8\xbe\xe0,2.500000, , , ",
        "1,SiO2,-0.125000,60.000000,75.000000",
        "2,Al2O3,-0.250000,1.500000,8.000000",
        "3,Na2O,-0.375000,10.000000,15.250000",
        "\xc4\xa3\xd0\xcd\xd6\xb8\xb1\xea,\xd6\xb5,\xcb\xb5\xc3\xf7",
        "\xa6\xcb,0.200001",
        "MSE,0.500000,\xbe\xf9\xb7\xbd\xb2\xee",
        "RMSE,0.707107,\xbe\xf9\xb7\xbd\xb8\xf9\xb2\xee",
        "R2,0.950000,\xbe\xf6\xb6\xa8\xcf\xb5\xca\xfd",
    };
    const std::string text = test::readFile(path);
    EXPECT_EQ(test::crlfLines(text), expected);
    EXPECT_TRUE(text.ends_with("\r\n"));
    EXPECT_EQ(diag.output, std::vector<std::string>{"[提示] 特征统计+拟合系数已导出到：" + path});
}

TEST(ExportModel, ListsOnlyTheFittedColumnsWithTheirOwnRanges) {
    test::ScratchFolder dir;
    test::DiagCapture diag;
    const std::string path = dir.file("m.csv");
    ASSERT_TRUE(fittedModel(2).exportModel(path));
    const auto lines = test::crlfLines(test::readFile(path));
    // Two lines fewer than the ten of the full model, since columns 0 and 1 are left out. The
    // numbering still starts at 1, but name and ranges come from raw column 2.
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[2], "1,Na2O,-0.375000,10.000000,15.250000");
}

TEST(ExportModel, RefusesIncompleteModelsWithoutCreatingAFile) {
    struct Case {
        const char* name;
        void (*breakIt)(RidgeReg&);
        const char* error;
    };
    // Each case breaks one thing in a model that would otherwise export. Moving start_col to 1
    // leaves 3 - 1 = 2 features, which call for 3 coefficients, while coef still has 4.
    const Case cases[] = {
        {"no names", [](RidgeReg& m) { m.feature_names.clear(); }, "[错误] 未加载数据或未计算特征极值，无法导出"},
        {"no ranges", [](RidgeReg& m) { m.feature_max.clear(); }, "[错误] 未加载数据或未计算特征极值，无法导出"},
        {"no coefficients", [](RidgeReg& m) { m.coef.clear(); }, "[错误] 未完成模型拟合，无拟合系数可导出"},
        {"start column changed", [](RidgeReg& m) { m.start_col = 1; },
         "[错误] 系数维度与特征数不匹配：系数数=4，特征数=2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::ScratchFolder dir;
        test::DiagCapture diag;
        RidgeReg model = fittedModel(0);
        c.breakIt(model);
        EXPECT_FALSE(model.exportModel(dir.file("m.csv")));
        EXPECT_EQ(diag.error, std::vector<std::string>{c.error});
        EXPECT_FALSE(std::filesystem::exists(dir.file("m.csv")));
    }
}

TEST(ExportResults, WritesMetricsThenOneLinePerSample) {
    test::ScratchFolder dir;
    test::DiagCapture diag;
    RidgeReg model = fittedModel(0);
    model.y_true = {1, 2, 3, 4};
    model.y_pred = {1.5, 2, 3, 4};
    // The residual lists may be shorter than y_true, which sets the number of lines: sample 4 has
    // no residual and is written with 0.000000 and 0.00. Relative residuals get two decimals, so
    // 12.3456 becomes 12.35 and 0.004 becomes 0.00.
    model.abs_residuals = {0.5, 0, 0};  // one sample was invalid
    model.rel_residuals = {12.3456, 0, 0.004};
    const std::string path = dir.file("r.csv");
    ASSERT_TRUE(model.exportResults(path));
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
    RidgeReg model = fittedModel(0);
    model.y_true = {1, 2};
    const std::string path = dir.file("r.csv");
    ASSERT_TRUE(model.exportResults(path));
    EXPECT_EQ(test::crlfLines(test::readFile(path)).back(), "2,2.000000,0.000000,0.000000,0.00");
}

TEST(ExportWriters, UnwritableTargetsAreReportedAsFailures) {
    test::DiagCapture diag;
    const RidgeReg model = fittedModel(0);
    EXPECT_FALSE(model.exportModel("/nonexistent/m.csv"));
    // y_true is empty here, yet the error is about opening the file: a model without samples is
    // not refused beforehand.
    EXPECT_FALSE(model.exportResults("/nonexistent/r.csv"));
    EXPECT_EQ(diag.error, (std::vector<std::string>{"[错误] 无法打开文件：/nonexistent/m.csv",
                                                    "[错误] 无法打开文件：/nonexistent/r.csv"}));
}

TEST(ExportWriters, AFailedWriteIsReportedAndKeepsThePreviousFile) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    test::ScratchFolder dir;
    const std::string modelPath = dir.write("m.csv", "previous model");
    const std::string residualPath = dir.write("r.csv", "previous residuals");
    // Every temporary file lands on a full device: the data is written, the flush fails.
    const TemporaryFileOpener previous =
        setTemporaryFileOpener([](const std::string&) { return std::fopen("/dev/full", "wb"); });
    test::DiagCapture diag;
    RidgeReg model = fittedModel(0);
    model.y_true = {1};
    EXPECT_FALSE(model.exportModel(modelPath));
    EXPECT_FALSE(model.exportResults(residualPath));
    // The opener is put back before the checks, as it would otherwise stay in force and make later
    // writes fail.
    setTemporaryFileOpener(previous);
    EXPECT_TRUE(diag.output.empty());
    EXPECT_EQ(diag.error, (std::vector<std::string>{"[错误] 写入文件失败：" + modelPath,
                                                    "[错误] 写入文件失败：" + residualPath}));
    EXPECT_EQ(test::readFile(modelPath), "previous model");
    EXPECT_EQ(test::readFile(residualPath), "previous residuals");
}

}  // namespace
}  // namespace matfit
