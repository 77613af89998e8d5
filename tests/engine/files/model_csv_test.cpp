// The model file as a fit writes it.
#include <cstdint>
#include <filesystem>

#include <gtest/gtest.h>

#include "engine/files/file_replace.h"
#include "engine/files/model_csv.h"
#include "support/diag_capture.h"
#include "support/scratch_folder.h"

namespace matfit {
namespace {

/// A data set of three raw columns, the columns of a fit from `startCol` and the model
/// that fit leaves.
struct Exported {
    DataSet data;
    ColumnSelection columns;
    RidgeModel model;

    bool exportTo(const std::string& path) const { return exportModel(path, data, columns, model); }
};

Exported fittedModel(int startCol) {
    Exported fitted;
    fitted.data.status = LoadStatus::Loaded;
    fitted.data.featureNames = {"SiO2", "Al2O3", "Na2O"};
    fitted.data.propertyName = "density";
    fitted.data.columnMin = {60, 1.5, 10};
    fitted.data.columnMax = {75, 8, 15.25};
    fitted.columns.start_col = startCol;
    RidgeModel& model = fitted.model;
    model.coef.assign(1, 2.5);
    for (int i = startCol; i < 3; ++i) model.coef.push_back(-0.125 * (i + 1));
    model.lambda = 0.2000009800000001;
    model.mse = 0.5;
    model.rmse = 0.7071067811865476;
    model.r2 = 0.95;
    return fitted;
}

TEST(ExportModel, WritesTheModelFileLineByLine) {
    test::ScratchFolder dir;
    test::DiagCapture diag;
    const Exported fitted = fittedModel(0);
    const std::string path = dir.file("m.csv");
    ASSERT_TRUE(fitted.exportTo(path));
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
    const struct {
        const char* name;
        std::int32_t start;
        std::vector<std::int32_t> excluded;
        std::vector<std::string> featureLines;
    } cases[] = {
        {"from the third column", 2, {}, {"1,Na2O,-0.375000,10.000000,15.250000"}},
        {"Al2O3 left out", 0, {1},
         {"1,SiO2,-0.125000,60.000000,75.000000", "2,Na2O,-0.375000,10.000000,15.250000"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::ScratchFolder dir;
        test::DiagCapture diag;
        Exported fitted = fittedModel(0);
        fitted.columns = ColumnSelection{c.start, c.excluded};
        fitted.model.coef = {2.5};
        for (const std::size_t column : fitted.columns.fittedColumns(3)) fitted.model.coef.push_back(-0.125 * (column + 1.0));
        const std::string path = dir.file("m.csv");
        ASSERT_TRUE(fitted.exportTo(path));
        const auto lines = test::crlfLines(test::readFile(path));
        ASSERT_EQ(lines.size(), 7 + c.featureLines.size());
        EXPECT_EQ(std::vector<std::string>(lines.begin() + 2, lines.begin() + 2 + c.featureLines.size()), c.featureLines);
    }
}

TEST(ExportModel, RefusesIncompleteModelsWithoutCreatingAFile) {
    struct Case {
        const char* name;
        void (*breakIt)(Exported&);
        const char* error;
    };
    const Case cases[] = {
        {"no names", [](Exported& m) { m.data.featureNames.clear(); }, "[错误] 未加载数据或未计算特征极值，无法导出"},
        {"no ranges", [](Exported& m) { m.data.columnMax.clear(); }, "[错误] 未加载数据或未计算特征极值，无法导出"},
        {"no coefficients", [](Exported& m) { m.model.coef.clear(); }, "[错误] 未完成模型拟合，无拟合系数可导出"},
        {"start column changed", [](Exported& m) { m.columns.start_col = 1; },
         "[错误] 系数维度与特征数不匹配：系数数=4，特征数=2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::ScratchFolder dir;
        test::DiagCapture diag;
        Exported fitted = fittedModel(0);
        c.breakIt(fitted);
        EXPECT_FALSE(fitted.exportTo(dir.file("m.csv")));
        EXPECT_EQ(diag.error, std::vector<std::string>{c.error});
        EXPECT_FALSE(std::filesystem::exists(dir.file("m.csv")));
    }
}

TEST(ExportModel, AnUnwritableTargetIsReportedAsAFailure) {
    test::DiagCapture diag;
    EXPECT_FALSE(fittedModel(0).exportTo("/nonexistent/m.csv"));
    EXPECT_EQ(diag.error, std::vector<std::string>{"[错误] 无法打开文件：/nonexistent/m.csv"});
}

TEST(ExportModel, AFailedWriteIsReportedAndKeepsThePreviousFile) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    test::ScratchFolder dir;
    const std::string path = dir.write("m.csv", "previous model");
    // Every temporary file lands on a full device: the data is written, the flush fails.
    const TemporaryFileOpener previous =
        setTemporaryFileOpener([](const std::string&) { return std::fopen("/dev/full", "wb"); });
    test::DiagCapture diag;
    EXPECT_FALSE(fittedModel(0).exportTo(path));
    setTemporaryFileOpener(previous);
    EXPECT_TRUE(diag.output.empty());
    EXPECT_EQ(diag.error, std::vector<std::string>{"[错误] 写入文件失败：" + path});
    EXPECT_EQ(test::readFile(path), "previous model");
}

}  // namespace
}  // namespace matfit
