// Output files through the command layer: names, log lines, outcomes and reasons.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "engine/commands/chart_figures_command.h"
#include "engine/commands/export_command.h"
#include "engine/files/output_text.h"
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

TEST(WriteOutputFiles, FilesWrittenSideBySideSayTheirLinesAndReasonsAsInTurn) {
    std::vector<std::string> said;  // both channels, in the order the sink heard them
    DiagSink sink;
    sink.write = [&said](DiagChannel channel, const std::string& line) {
        said.push_back((channel == DiagChannel::Output ? "out " : "err ") + line);
    };
    const ScopedDiagSink listening(sink);
    const OutputPlace place{"/d/x.csv", std::nullopt};
    // The first job ends last: a pause that lets the second one finish first.
    const std::vector<OutputJob> jobs{
        {OutputKind::Model,
         [](const std::string&) {
             std::this_thread::sleep_for(std::chrono::milliseconds(50));
             diagOut() << "[提示] 第一个";
             diagErr() << "[警告] 第一个的警告";
             return WriteStatus::Written;
         },
         true},
        {OutputKind::Residuals,
         [](const std::string&) {
             diagErr() << "[警告] 第二个的警告";
             return WriteStatus::Failed;
         },
         true},
        {OutputKind::ScatterChart,  // on the calling thread, in its turn
         [](const std::string&) {
             diagOut() << "[提示] 第三个";
             return WriteStatus::Failed;
         }},
    };
    const ExportResult result = writeOutputFiles(place, jobs, TextCodec{});
    EXPECT_EQ(said, (std::vector<std::string>{"out [提示] 第一个", "err [警告] 第一个的警告", "err [警告] 第二个的警告",
                                              "out [提示] 第三个"}));
    // Each failure's reason is its own file's line, never one of a file beside it.
    EXPECT_EQ(result.reason, "拟合残差保存失败:/d/x.csv_拟合残差.csv：第二个的警告");
    EXPECT_EQ(result.log, (std::vector<std::string>{"模型已保存:/d/x.csv_模型.csv", "拟合残差保存失败:/d/x.csv_拟合残差.csv",
                                                    "散点图保存失败:/d/x.csv_散点图.png"}));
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

    // matfit-cli writes them once it has let go of the rows: the same files.
    const Workspace described = withoutSampleValues(held.workspace);
    EXPECT_TRUE(described.rows().empty());
    EXPECT_TRUE(described.data->rows.empty());
    test::ScratchFolder again;
    EXPECT_TRUE(writeOutputFiles({again.file("d.csv"), std::nullopt}, modelFileJobs(described, std::nullopt), {}).ok());
    for (const char* suffix : {"_模型.csv", "_拟合残差.csv"}) {
        EXPECT_EQ(test::readFile(again.file(std::string("d.csv") + suffix)),
                  test::readFile(dir.file(std::string("d.csv") + suffix)))
            << suffix;
    }
}

#ifndef _WIN32

/// The model file, the residual file and the model's JSON, each holding `text`.
std::vector<OutputJob> textJobs(const std::string& text) {
    const auto writes = [text](const std::string& path) {
        OutputText out;
        out << text;
        return out.writeTo(path) ? WriteStatus::Written : WriteStatus::Failed;
    };
    return {{OutputKind::Model, writes}, {OutputKind::Residuals, writes}, {OutputKind::FullPrecisionModel, writes}};
}

constexpr OutputKind kModelFiles[] = {OutputKind::Model, OutputKind::Residuals, OutputKind::FullPrecisionModel};

std::size_t entriesIn(const std::string& folder) {
    return static_cast<std::size_t>(
        std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()));
}

// The model file and its JSON describe one fit: a failure of either keeps both old
// files, while the residual file is replaced whatever became of them (as it always was).
TEST(WriteOutputFiles, TheModelFileAndItsJsonReplaceTheirOldFilesTogetherOrNotAtAll) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    test::DiagCapture diag;
    struct Case {
        const char* what;
        OutputKind failing;
        const char* note;
    };
    const Case cases[] = {
        {"the disk full while the JSON, the last file, is written", OutputKind::FullPrecisionModel,
         "注意：模型文件未替换：它与完整精度模型描述同一个模型，须一同保存，而完整精度模型未能保存；原有的文件（如有）保持不变"},
        {"a read-only model file", OutputKind::Model,
         "注意：完整精度模型文件未替换：它与模型描述同一个模型，须一同保存，而模型未能保存；原有的文件（如有）保持不变"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::ScratchFolder dir;
        const OutputPlace place{dir.file("d.csv"), std::nullopt};
        for (const OutputKind kind : kModelFiles) dir.write("d.csv" + std::string(outputNames(kind).suffix), "old");
        const std::string failingPath = outputPath(place, c.failing, {}).native;
        if (c.failing == OutputKind::Model) {
            ASSERT_EQ(::chmod(failingPath.c_str(), 0444), 0);
        }
        const TemporaryFileOpener before = setTemporaryFileOpener([&](const std::string& temporary) {
            return temporary.starts_with(failingPath) ? std::fopen("/dev/full", "wb") : std::fopen(temporary.c_str(), "wbx");
        });
        const ExportResult result = writeOutputFiles(place, textJobs("new"), {});
        setTemporaryFileOpener(before);

        EXPECT_EQ(result.outcome, Outcome::WriteFailed);
        EXPECT_EQ(test::readFile(outputPath(place, OutputKind::Model, {}).native), "old");
        EXPECT_EQ(test::readFile(outputPath(place, OutputKind::FullPrecisionModel, {}).native), "old");
        EXPECT_EQ(test::readFile(outputPath(place, OutputKind::Residuals, {}).native), "new");
        EXPECT_EQ(result.log, (std::vector<std::string>{"模型保存失败:" + dir.file("d.csv_模型.csv"),
                                                        "拟合残差已保存:" + dir.file("d.csv_拟合残差.csv"),
                                                        "完整精度模型保存失败:" + dir.file("d.csv_模型.json"), c.note}));
        EXPECT_EQ(entriesIn(dir.path()), 3u);  // no temporary and no lock file left
    }
}

// Two runs exporting the same outputs at once, again and again: the files left are
// always all of one run, never some of each.
TEST(WriteOutputFiles, TwoRunsAtOnceLeaveTheFilesOfOneOfThem) {
    test::ScratchFolder dir;
    const OutputPlace place{dir.file("d.csv"), std::nullopt};
    // Large enough that writing takes longer than a rename.
    const auto runText = [](int round, char run) { return std::string(256 << 10, run) + std::to_string(round); };
    for (int round = 0; round < 25; ++round) {
        SCOPED_TRACE(round);
        pid_t children[2];
        for (int i = 0; i < 2; ++i) {
            const char run = static_cast<char>('a' + i);
            children[i] = ::fork();
            ASSERT_GE(children[i], 0);
            if (children[i] == 0) {
                const test::DiagCapture quiet;
                std::_Exit(writeOutputFiles(place, textJobs(runText(round, run)), {}).ok() ? 0 : 1);
            }
        }
        for (const pid_t child : children) {
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        const std::string model = test::readFile(outputPath(place, OutputKind::Model, {}).native);
        EXPECT_TRUE(model == runText(round, 'a') || model == runText(round, 'b'));
        for (const OutputKind kind : kModelFiles) EXPECT_TRUE(test::readFile(outputPath(place, kind, {}).native) == model);
        EXPECT_EQ(entriesIn(dir.path()), 3u);
    }
}

// A link planted under the lock file's name is neither followed nor waited for: the
// export goes on without the lock and the file the link names stays as it was.
TEST(WriteOutputFiles, ALinkInThePlaceOfTheLockFileIsNotFollowed) {
    test::ScratchFolder dir;
    const std::string victim = dir.write("victim.txt", "secret");
    const OutputPlace place{dir.file("d.csv"), std::nullopt};
    std::filesystem::create_symlink(victim, outputLockPath(place));
    const test::DiagCapture quiet;
    EXPECT_TRUE(writeOutputFiles(place, textJobs("new"), {}).ok());
    EXPECT_EQ(test::readFile(victim), "secret");
    EXPECT_TRUE(std::filesystem::is_symlink(std::filesystem::symlink_status(outputLockPath(place))));
    for (const OutputKind kind : kModelFiles) EXPECT_EQ(test::readFile(outputPath(place, kind, {}).native), "new");
}

#endif

TEST(ChartFigures, ResidualsThatAreAllZeroLeaveNothingToDraw) {
    const std::vector<PredictionPair> pairs{{2, 2}, {2, 2}, {2, 2}};
    const ChartFigures flat = chartFigures(pairs, {0, 0, 0}, 0.0, NumberSeparators{".", ","});
    EXPECT_EQ(flat.outcome, Outcome::NothingToDraw);
    EXPECT_EQ(flat.reason, "残差分布图：无有效相对残差数据！");
    EXPECT_TRUE(flat.hasScatter);
    EXPECT_FALSE(flat.line.defined);
    EXPECT_TRUE(flat.bins.labels.empty());

    const ChartFigures drawn = chartFigures({{1, 1.1}, {2, 1.9}}, {10, 5}, 0.1, NumberSeparators{".", ","});
    EXPECT_TRUE(drawn.ok());
    EXPECT_EQ(drawn.bins.counts.size(), 15u);
    EXPECT_EQ(drawn.cumulative.back(), 100.0);
    EXPECT_NEAR(drawn.line.slope, 0.8, 1e-12);
}

}  // namespace
}  // namespace matfit
