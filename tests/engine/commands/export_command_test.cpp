// Output files through the command layer: names, log lines, outcomes and reasons.
#include <filesystem>

#include <gtest/gtest.h>

#include "engine/commands/chart_figures_command.h"
#include "engine/commands/export_command.h"
#include "support/diag_capture.h"
#include "support/held_workspace.h"
#include "support/scratch_folder.h"

namespace matfit {
namespace {

TEST(OutputPath, AppendsTheSuffixBesideTheDataFileOrInTheFolder) {
    const TextCodec identity;
    const OutputPlace beside{"/data/glass.csv", std::nullopt};
    EXPECT_EQ(outputPath(beside, OutputKind::Model, identity).native, "/data/glass.csv_模型.csv");
    EXPECT_EQ(outputPath(beside, OutputKind::Residuals, identity).shown, "/data/glass.csv_拟合残差.csv");
    const OutputPlace inFolder{"/data/glass.csv", "/out"};
    EXPECT_EQ(outputPath(inFolder, OutputKind::ScatterChart, identity).native, "/out/glass.csv_散点图.png");
    const OutputPlace relative{"glass.csv", std::nullopt};
    EXPECT_EQ(outputPath(relative, OutputKind::ResidualChart, identity).native,
              (std::filesystem::current_path() / "glass.csv").string() + "_残差分布图.png");
}

TEST(WriteOutputFiles, LogsEveryFileAndWeighsTheWorstOutcome) {
    test::DiagCapture diag;
    const OutputPlace place{"/d/x.csv", std::nullopt};
    const auto returns = [](WriteStatus status) { return [status](const std::string&) { return status; }; };
    const auto failsWithDiagnostic = [](const std::string& path) {
        diagErr() << "[错误] 无法打开文件：" << path;
        return WriteStatus::Failed;
    };
    const ExportResult result = writeOutputFiles(place,
                                                 {{OutputKind::Model, returns(WriteStatus::Written)},
                                                  {OutputKind::ResidualChart, returns(WriteStatus::NothingToDraw)},
                                                  {OutputKind::Residuals, failsWithDiagnostic},
                                                  {OutputKind::ScatterChart, returns(WriteStatus::Failed)}},
                                                 TextCodec{});
    EXPECT_EQ(result.log, (std::vector<std::string>{"模型已保存:/d/x.csv_模型.csv",
                                                    "残差分布图未保存（无可绘制的数据）:/d/x.csv_残差分布图.png",
                                                    "拟合残差保存失败:/d/x.csv_拟合残差.csv",
                                                    "散点图保存失败:/d/x.csv_散点图.png"}));
    EXPECT_EQ(result.outcome, Outcome::WriteFailed);
    EXPECT_EQ(result.reason, "拟合残差保存失败:/d/x.csv_拟合残差.csv：无法打开文件：/d/x.csv_拟合残差.csv");
    ASSERT_EQ(result.files.size(), 4u);
    EXPECT_EQ(result.files[1].status, WriteStatus::NothingToDraw);

    ExportResult drawnNothing = writeOutputFiles(place, {{OutputKind::Model, returns(WriteStatus::Written)}}, {});
    drawnNothing.append(writeOutputFiles(place, {{OutputKind::ResidualChart, returns(WriteStatus::NothingToDraw)}}, {}));
    EXPECT_EQ(drawnNothing.outcome, Outcome::NothingToDraw);
    EXPECT_EQ(drawnNothing.reason, "残差分布图未保存（无可绘制的数据）:/d/x.csv_残差分布图.png");
    drawnNothing.append(writeOutputFiles(place, {{OutputKind::ScatterChart, returns(WriteStatus::Failed)}}, {}));
    EXPECT_EQ(drawnNothing.outcome, Outcome::WriteFailed);
    EXPECT_EQ(drawnNothing.log.size(), 3u);
}

TEST(WriteOutputFiles, WritesTheModelFilesOfAFit) {
    test::DiagCapture diag;
    test::ScratchFolder dir;
    DataSet set = test::loadedSet({{1}, {2}, {3}, {4}}, {2, 4, 6, 9});
    set.featureNames = {"a"};
    test::HeldWorkspace held(*prepareDataSet(std::move(set)));
    std::optional<RidgeFit> fit = fitRidge(held.featureRows(), held.targets(), 0.1);
    ASSERT_TRUE(fit.has_value());
    held.workspace.fit = std::make_shared<const RidgeFit>(std::move(*fit));
    const ExportResult result =
        writeOutputFiles({dir.file("d.csv"), std::nullopt}, modelFileJobs(held.workspace, std::nullopt), {});
    EXPECT_TRUE(result.ok()) << result.reason;
    EXPECT_TRUE(std::filesystem::exists(dir.file("d.csv_模型.csv")));
    EXPECT_TRUE(std::filesystem::exists(dir.file("d.csv_拟合残差.csv")));
}

TEST(ChartFigures, ResidualsThatAreAllZeroLeaveNothingToDraw) {
    const std::vector<PredictionPair> pairs{{2, 2}, {2, 2}, {2, 2}};
    const ChartFigures flat = chartFigures(pairs, {0, 0, 0}, NumberSeparators{".", ","});
    EXPECT_EQ(flat.outcome, Outcome::NothingToDraw);
    EXPECT_EQ(flat.reason, "残差分布图：无有效相对残差数据！");
    EXPECT_TRUE(flat.hasScatter);
    EXPECT_FALSE(flat.line.defined);
    EXPECT_TRUE(flat.bins.labels.empty());

    const ChartFigures drawn = chartFigures({{1, 1.1}, {2, 1.9}}, {10, 5}, NumberSeparators{".", ","});
    EXPECT_TRUE(drawn.ok());
    EXPECT_EQ(drawn.bins.counts.size(), 15u);
    EXPECT_EQ(drawn.cumulative.back(), 100.0);
    EXPECT_NEAR(drawn.line.slope, 0.8, 1e-12);
}

}  // namespace
}  // namespace matfit
