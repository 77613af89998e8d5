// "拟合" through the command layer: the log lines, the outcome kinds and what each
// leaves in the workspace.
#include <algorithm>
#include <limits>
#include <numeric>
#include <memory>
#include <new>
#include <utility>

#include <gtest/gtest.h>

#include "engine/commands/bootstrap_command.h"
#include "engine/commands/feature_columns.h"
#include "engine/commands/fit_command.h"
#include "engine/files/model_csv.h"
#include "engine/platform/blas_threads.h"
#include "engine/text/gbk_text.h"
#include "engine/text/number_text.h"
#include "support/address_space_limit.h"
#include "support/diag_capture.h"
#include "support/held_workspace.h"
#include "support/log_lines.h"
#include "support/scratch_folder.h"

namespace matfit {
namespace {

using Loaded = test::HeldWorkspace;

/// Rows of `columns` values whose target is exactly linear in them.
DataSet linearSet(int columns, int rows) {
    // Each column steps through the remainders of 11 with its own multiplier j + 3. Row 1 of three
    // columns is 3, 4.5, 6 and its target 1 + 1·3 + 2·4.5 + 3·6 = 31. In column 8 the multiplier
    // is 11 itself, so that column is constant at 4.0.
    Matrix raw;
    std::vector<double> y;
    for (int i = 0; i < rows; ++i) {
        std::vector<double> row;
        double target = 1.0;
        for (int j = 0; j < columns; ++j) {
            row.push_back(((i * (j + 3)) % 11) + 0.5 * j);
            target += (j + 1) * row.back();
        }
        raw.push_back(row);
        y.push_back(target);
    }
    return test::loadedSet(raw, y);
}

std::unique_ptr<Loaded> linearData(int columns, int rows) { return std::make_unique<Loaded>(linearSet(columns, rows)); }

/// The workspace's prediction pairs replaced by one pair, as an earlier fit leaves them.
void givePredictions(Loaded& data) {
    // The pair 7, 7 serves as a mark: a test that still finds one pair, or the 7, knows that the
    // command left the predictions alone.
    data.workspace.predictions = std::make_shared<const std::vector<PredictionPair>>(std::vector<PredictionPair>{{7, 7}});
}

TEST(FitFromStartColumn, LogsTheStepsAndRebuildsThePredictions) {
    test::DiagCapture diag;
    const auto held = linearData(10, 40);
    Loaded& data = *held;
    const FitResult result = fitInPlace(data.workspace, 3);
    ASSERT_TRUE(result.ok()) << result.reason;
    EXPECT_TRUE(result.reason.empty());
    EXPECT_EQ(result.startCol, 2);
    EXPECT_EQ(data.workspace.columns.start_col, 2);
    EXPECT_EQ(data.featureRows().front().size(), 8u);
    EXPECT_EQ(data.model().coef.size(), 9u);
    EXPECT_EQ(result.cv.size(), 51u);
    EXPECT_EQ(data.model().lambda, result.lambda);
    // Exactly linear data: the smallest penalty wins and the fit is perfect to six decimals.
    EXPECT_EQ(result.lambda, 1e-6);
    const std::vector<std::string> firstLines(result.log.begin(), result.log.begin() + 6);
    EXPECT_EQ(firstLines, (std::vector<std::string>{"特征数8", "计算中...", "找最优λ中......", "最优λ = 0.000001",
                                                    "拟合中......", "拟合优度R² = 1.000000"}));
    ASSERT_EQ(result.log.size(), 10u);
    EXPECT_EQ(result.log[6].rfind("MSE = ", 0), 0u);
    EXPECT_EQ(result.log[7].rfind("RMSE = ", 0), 0u);
    // Held out, exactly linear data are predicted as well as in the fit.
    EXPECT_EQ(result.log[8].rfind("交叉验证R² = 1.000000, 交叉验证RMSE = 0.0000", 0), 0u) << result.log[8];
    // The smallest candidate won: the data may want less shrinkage than the range offers.
    EXPECT_NE(test::lineStartingWith(result.log, "注意：λ搜索范围1E-6~10：最优λ = 1E-6是最小的候选值"), "");
    EXPECT_FALSE(result.constantSum.has_value());
    ASSERT_EQ(data.predictions().size(), 40u);
    for (std::size_t i = 0; i < 40; ++i) {
        EXPECT_EQ(data.predictions()[i].trueValue, data.targets()[i]);
        EXPECT_NEAR(data.predictions()[i].predictedValue, data.fit().y_pred[i], 1e-9);
    }
}

TEST(FitFromStartColumn, ColumnsThatCannotBeTakenAreRefusedWithTheExtractionMessage) {
    struct Case {
        std::int32_t startColumn;
        bool ragged;
        Outcome outcome;
        std::int32_t startCol;
        const char* reason;
    };
    // The smallest integer has no predecessor, so it must reach the range check unchanged. If one
    // were subtracted and the value wrapped round, it would turn into a huge positive column and
    // be refused with a different message.
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    // The start columns passed in count from 1, those expected in the result and the messages from
    // 0. For example 4 becomes 3, which is past the last index 2 of a set with three columns.
    const Case cases[] = {
        {0, false, Outcome::BadStartColumn, -1, "起始列索引不能为负数（当前指定: -1）"},
        {kMin, false, Outcome::BadStartColumn, kMin, "起始列索引不能为负数（当前指定: -2147483648）"},
        {4, false, Outcome::BadStartColumn, 3, "起始列索引越界（原始数据共3列，索引范围0~2，指定: 3）"},
        {1, true, Outcome::RaggedRows, 0, "原始数据行数列数不一致（第一行有3列，当前行有2列）"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.startColumn);
        // A new set for each case, since the workspace takes it over and the ragged case shortens
        // one of its rows.
        DataSet set = linearSet(3, 10);
        // The fifth row loses its last value and is left with two. Start column 1 is valid here,
        // so only the uneven row can cause the refusal.
        if (c.ragged) set.rows[4].pop_back();
        Loaded data(std::move(set));
        givePredictions(data);
        const FitResult result = fitInPlace(data.workspace, c.startColumn);
        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_EQ(result.reason, c.reason);
        EXPECT_TRUE(result.log.empty());
        EXPECT_EQ(result.startCol, c.startCol);
        EXPECT_EQ(data.workspace.columns.start_col, c.startCol) << "the start column is kept though not taken";
        EXPECT_TRUE(data.featureRows().empty()) << "no column was taken";
        // A refusal comes before anything is computed, so the single pair put in above has to
        // survive it.
        EXPECT_EQ(data.predictions().size(), 1u);
    }
}

/// A sample number, then a composition SiO2 + Na2O + CaO = 100 whose property depends on
/// Na2O and CaO relative to SiO2 (0.01 and −0.02 per percent), with a little noise.
struct Compositions {
    Matrix raw;
    std::vector<double> y;
    Compositions() {
        for (int i = 0; i < 12; ++i) {
            // The two remainders have different periods, 11 and 5, so the components vary
            // independently and a fit can tell their effects apart. For i = 1 they are 7 and 3,
            // which gives the row 2, 90, 7, 3 and the property 2 + 0.07 − 0.06 + 0.001 = 2.011.
            const double b = (i * 7) % 11, c = (i * 3) % 5;
            raw.push_back({i + 1.0, 100.0 - b - c, b, c});
            y.push_back(2.0 + 0.01 * b - 0.02 * c + (i % 3) * 0.001);
        }
    }
};

TEST(FitFromStartColumn, NotesFeaturesThatSumToOneTotalAndNamesTheMainComponent) {
    test::DiagCapture diag;
    const auto [raw, y] = Compositions();
    for (const bool namedColumns : {true, false}) {
        DataSet set = test::loadedSet(raw, y);
        set.featureNames = {"no", "SiO2", "Na2O", "CaO"};
        // A header with fewer names than the rows have numbers: the column is numbered.
        if (!namedColumns) set.featureNames.resize(1);
        Loaded data(std::move(set));
        const FitResult result = fitFromStartColumn(data.workspace, 2);
        ASSERT_TRUE(result.ok()) << result.reason;
        ASSERT_TRUE(result.constantSum.has_value());
        EXPECT_NEAR(result.constantSum->total, 100.0, 1e-12);
        const std::string note = test::lineStartingWith(result.log, "注意：每个样本的特征之和都约为100.00");
        EXPECT_NE(note.find(namedColumns ? "建议去掉主成分SiO2" : "建议去掉主成分第2列"), std::string::npos) << note;
    }
    Loaded withNumbers(raw, y);
    EXPECT_FALSE(fitFromStartColumn(withNumbers.workspace, 1).constantSum.has_value()) << "the sample number breaks the sum";
}

TEST(FitFromStartColumn, ExcludedColumnsLeaveTheFitAndTheModelFile) {
    test::DiagCapture diag;
    const auto [raw, y] = Compositions();
    DataSet set = test::loadedSet(raw, y);
    set.featureNames = {"no", "SiO2", "Na2O", "CaO"};
    set.propertyName = "y";
    Loaded data(*prepareDataSet(std::move(set)));
    // Column 0 lies before the start column and column 1 is named twice: both change nothing.
    const FitResult result = fitInPlace(data.workspace, 2, {1, 0, 1});
    ASSERT_TRUE(result.ok()) << result.reason;
    EXPECT_EQ(result.log.front(), "特征数2");
    // The workspace keeps the tidied list, without the repeated entry and without the column
    // before the start. Of the four columns in the file, indices 2 and 3 are then fitted.
    EXPECT_EQ(data.workspace.columns.excluded_columns, (std::vector<std::int32_t>{1}));
    EXPECT_EQ(data.workspace.columns.fittedColumns(4), (std::vector<std::size_t>{2, 3}));
    ASSERT_EQ(data.featureRows().front(), (std::vector<double>{raw.front()[2], raw.front()[3]}));
    EXPECT_EQ(test::lineStartingWith(result.log, "未参与拟合的特征"), "未参与拟合的特征：SiO2");
    // Without the main component the sum is no longer constant, and the coefficients are
    // the effects relative to SiO2 that the data were made with.
    EXPECT_FALSE(result.constantSum.has_value());
    ASSERT_EQ(data.model().coef.size(), 3u);
    // The coefficient of the first fitted feature is at index 1. The tolerance leaves room for the
    // small noise, at most 0.002, that was added to the property.
    EXPECT_NEAR(data.model().coef[1], 0.01, 5e-4);
    EXPECT_NEAR(data.model().coef[2], -0.02, 5e-4);

    test::ScratchFolder dir;
    ASSERT_TRUE(exportModel(dir.file("model.csv"), data.data(), data.workspace.columns, data.model()));
    const std::vector<std::string> lines = test::crlfLines(test::readFile(dir.file("model.csv")));
    ASSERT_GE(lines.size(), 4u);
    // The model file numbers the features within the fit, not within the data file: Na2O is the
    // third column of the data but feature 1 here.
    EXPECT_EQ(lines[2].substr(0, 7), "1,Na2O,");
    EXPECT_EQ(lines[3].substr(0, 6), "2,CaO,");
    EXPECT_EQ(lines[4], gbk::kModelMetricsHeader) << "the metrics follow the two fitted columns";

    // The start column already skips index 0, and the list takes the other three. This is refused
    // before the first step is logged, so there is a reason but no log.
    const FitResult none = fitFromStartColumn(data.workspace, 2, {1, 2, 3});
    EXPECT_EQ(none.outcome, Outcome::NoFeatureLeft);
    EXPECT_FALSE(none.reason.empty());
    EXPECT_TRUE(none.log.empty());
}

TEST(FitFromStartColumn, AFitWithoutRoomForOpenBlassBufferIsRefusedBeforeItStarts) {
    if (!test::canLimitAddressSpace()) GTEST_SKIP() << "no address-space limit here";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            test::DiagCapture diag;
            const auto held = linearData(4, 30);
            Loaded& data = *held;
            // Room for the fit's own arrays, not for the BLAS buffer: OpenBLAS would retry
            // its mapping for ever in the first LAPACK call.
            if (!test::limitAddressSpace(kBlasBufferBytes / 2)) std::_Exit(1);
            const FitResult refused = fitInPlace(data.workspace, 1);
            if (refused.outcome != Outcome::OutOfMemory || data.workspace.fit) std::_Exit(2);
            // The estimate names the buffer: at least its 128 MB.
            const bool named =
                refused.reason.starts_with("内存不足：拟合约需1") && refused.reason.find(" MB") != std::string::npos;
            std::_Exit(named && refused.log == std::vector<std::string>{refused.reason} ? 0 : 3);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(FeatureColumnsNamed, FindsEveryColumnOfANameAndReportsTheFirstUnknownOne) {
    DataSet model;
    model.featureNames = {"SiO2", "Na2O", "SiO2", "CaO"};
    const NamedColumns found = featureColumnsNamed(model, {"CaO", "SiO2"}, TextCodec{});
    EXPECT_EQ(found.columns, (std::vector<std::int32_t>{0, 2, 3}));
    EXPECT_TRUE(found.unknown.empty());
    EXPECT_EQ(featureColumnsNamed(model, {"Na2O", "B2O3", "Li2O"}, TextCodec{}).unknown, "B2O3");
    // From the third column on: a repeated name with a column there counts, one without
    // does not; a start column outside the features is left to the fit to refuse.
    EXPECT_EQ(featureColumnsNamed(model, {"SiO2", "CaO"}, TextCodec{}, 2).beforeStart, "");
    EXPECT_EQ(featureColumnsNamed(model, {"CaO", "Na2O", "SiO2"}, TextCodec{}, 2).beforeStart, "Na2O");
    EXPECT_EQ(featureColumnsNamed(model, {"Na2O"}, TextCodec{}, 4).beforeStart, "");
    EXPECT_EQ(fileColumnOf(1, {2, 3}, 1), 4u);
    EXPECT_EQ(fileColumnOf(1, {2, 3}, 0), 1u);
}

TEST(FitFromStartColumn, AFitStoppedMidwayKeepsTheFitBeforeAndItsRows) {
    const struct {
        const char* name;
        // The callback gets the number of the step and the total, and returning false ends the
        // fit.
        StepProgress stop;  // stops the fit at the second step
        Outcome outcome;
        std::string line;
    } cases[] = {
        {"cancelled", [](int done, int) { return done < 2; }, Outcome::Cancelled, "已取消拟合，保留之前的模型"},
        // An allocation failing in the λ search, after the columns of the new fit were taken.
        {"out of memory",
         [](int done, int) {
             // An exception thrown from the callback passes through the fit as one from a real
             // allocation at that point would.
             if (done == 2) throw std::bad_alloc();
             return true;
         },
         Outcome::OutOfMemory, "内存不足：拟合约需1 MB，未能完成，之前的数据和模型保持不变"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::DiagCapture diag;
        const auto held = linearData(6, 30);
        Loaded& data = *held;
        std::vector<int> steps;
        // The first fit runs to its end and is the one to be kept. It starts at index 1 and leaves
        // out column 3.
        ASSERT_TRUE(fitInPlace(data.workspace, 2, {3}, [&](int done, int total) {
                        steps.push_back(done);
                        EXPECT_EQ(total, kFitSteps);
                        return true;
                    }).ok());
        EXPECT_EQ(steps, (std::vector<int>{1, 2, 3, 4, 5, 6}));
        // Copies, because the second fit works on the same workspace and a reference would compare
        // the workspace with itself.
        const std::vector<double> coefficients = data.model().coef;
        const Matrix rows = data.featureRows();
        const std::vector<PredictionPair> predictions = data.predictions();

        // Stopped during the λ search of a fit from another column, with no column left out.
        const FitResult stopped = fitInPlace(data.workspace, 1, {}, c.stop);
        EXPECT_EQ(stopped.outcome, c.outcome);
        // The lines of the steps already done are dropped, and the one line about the stop is the
        // whole log.
        EXPECT_EQ(stopped.log, (std::vector<std::string>{c.line}));
        // The stopped fit asked for column 1, which is index 0. The 1 expected here is the index
        // of the fit before: start column, excluded columns, rows and coefficients must go on
        // describing the same fit. A refused start column, by contrast, is kept in the workspace.
        EXPECT_EQ(stopped.startCol, 1);
        EXPECT_EQ(data.workspace.columns.start_col, 1);
        EXPECT_EQ(data.workspace.columns.excluded_columns, (std::vector<std::int32_t>{3}));
        EXPECT_EQ(data.model().coef, coefficients);
        EXPECT_EQ(data.featureRows(), rows);
        EXPECT_EQ(data.predictions().size(), predictions.size());
    }
}

TEST(FitFromStartColumn, TheExtendedSearchKeepsTheLinesAndAddsItsCandidatesAfterThem) {
    test::DiagCapture diag;
    const auto held = linearData(4, 40);
    Loaded& data = *held;
    const FitResult standard = fitFromStartColumn(data.workspace, 1);
    std::vector<std::pair<int, int>> steps;
    const FitResult extended = fitFromStartColumn(
        data.workspace, 1, {},
        [&](int done, int total) {
            steps.emplace_back(done, total);
            return true;
        },
        LambdaGrid::Extended);
    ASSERT_TRUE(standard.ok() && extended.ok()) << extended.reason;
    EXPECT_EQ(standard.lambdaGrid, LambdaGrid::Default);
    EXPECT_EQ(extended.lambdaGrid, LambdaGrid::Extended);
    // Exactly linear data: the default search ends at its smallest λ and says so.
    EXPECT_TRUE(standard.lambdaAtEdge);
    EXPECT_NE(test::lineStartingWith(standard.log, "注意：λ搜索范围1E-6~10：").find("可用扩展λ搜索"), std::string::npos);
    // The extended one went further down, with the same lines in the same places.
    ASSERT_GT(extended.cv.size(), 131u);
    EXPECT_LT(extended.lambda, 1e-6);
    for (const std::size_t line : {0, 1, 2, 4}) EXPECT_EQ(extended.log[line], standard.log[line]);
    EXPECT_EQ(extended.log[3], "最优λ = " + formatFixed(extended.lambda, 6));
    EXPECT_EQ(test::lineAfter(extended.log, test::lineStartingWith(extended.log, "交叉验证R² = ")),
              test::lineStartingWith(extended.log, "扩展λ搜索：" + std::to_string(extended.cv.size()) + "个对数等距候选值（1E-15~10000），最优λ = "));
    // Its own end, if it ended there, is a bound: nothing further to suggest.
    const std::string note = test::lineStartingWith(extended.log, "注意：λ搜索范围");
    EXPECT_EQ(note.empty(), !extended.lambdaAtEdge);
    EXPECT_EQ(note.find("可用扩展λ搜索"), std::string::npos);
    // Every pass's folds, then the final fit as the last step of the grown count.
    ASSERT_EQ(steps.size() % 5, 1u);
    const int last = static_cast<int>(steps.size());
    EXPECT_EQ(steps.back(), std::make_pair(last, last));
    EXPECT_EQ(steps.front(), std::make_pair(1, kFitSteps));
}

TEST(FitFromStartColumn, ACancelledFitOfDataNotYetFittedSaysThatNoModelIsKept) {
    test::DiagCapture diag;
    const StepProgress stop = [](int done, int) { return done < 2; };
    Loaded data(linearSet(3, 20));
    EXPECT_EQ(fitInPlace(data.workspace, 1, {}, stop).log, std::vector<std::string>{"已取消拟合，当前数据还没有拟合的模型"});
    ASSERT_TRUE(fitInPlace(data.workspace, 1).ok());
    EXPECT_EQ(fitInPlace(data.workspace, 2, {}, stop).log, std::vector<std::string>{"已取消拟合，保留之前的模型"});
    // Another file loaded: the model kept belongs to the data before.
    const Loaded next(linearSet(3, 25));
    data.workspace.data = next.workspace.data;
    data.workspace.featureRows = next.workspace.featureRows;
    data.workspace.targetValues = next.workspace.targetValues;
    EXPECT_EQ(fitInPlace(data.workspace, 1, {}, stop).log, std::vector<std::string>{"已取消拟合，当前数据还没有拟合的模型"});
}

TEST(FitFromStartColumn, AFitWithoutValidSamplesFailsAndKeepsThePredictions) {
    test::DiagCapture diag;
    DataSet set = linearSet(2, 20);
    set.rows[3][1] = std::numeric_limits<double>::quiet_NaN();
    Loaded data(std::move(set));
    givePredictions(data);
    const FitResult result = fitInPlace(data.workspace, 1);
    EXPECT_EQ(result.outcome, Outcome::FitFailed);
    // Refused before the λ search, whose every candidate would fail.
    EXPECT_EQ(result.log, (std::vector<std::string>{"特征数2", "拟合失败", "原因：第4个样本第2列的值不是有限数（nan）"}));
    EXPECT_EQ(result.lambda, 0.0) << "no search ran";
    EXPECT_EQ(result.reason, "拟合失败：第4个样本第2列的值不是有限数（nan）");
    ASSERT_EQ(data.predictions().size(), 1u);
    EXPECT_EQ(data.predictions()[0].trueValue, 7);
}

}  // namespace
}  // namespace matfit

namespace matfit {
namespace {

/// Rows of three features whose target is linear in them plus an uneven noise, so that
/// the λ search has a choice to make and every fold sees other values.
DataSet noisySet(int rows) {
    Matrix raw;
    std::vector<double> y;
    for (int i = 0; i < rows; ++i) {
        raw.push_back({double((i * 7) % 11), double((i * 5) % 9) + 0.25 * i, double((i * 3) % 7)});
        y.push_back(2.0 + raw.back()[0] - 0.5 * raw.back()[1] + 0.3 * raw.back()[2] + ((i * 37) % 13 - 6) * 0.4);
    }
    DataSet set = test::loadedSet(raw, y);
    set.lines.add(0, 2);  // one sample a line, after the header
    return set;
}

/// `set` without the samples `left` (ascending), as a file without their lines loads.
DataSet withoutSamples(const DataSet& set, const ExcludedRows& left) {
    Matrix raw;
    std::vector<double> y;
    for (std::size_t i = 0; i < set.rows.size(); ++i) {
        if (std::find(left.begin(), left.end(), i) != left.end()) continue;
        raw.push_back(set.rows[i]);
        y.push_back(set.targets[i]);
    }
    return test::loadedSet(raw, y);
}

TEST(FitFromStartColumn, RowsLeftOutGiveTheFitOfTheDataWithoutThemToTheBit) {
    test::DiagCapture diag;
    Loaded data(noisySet(23));
    Loaded reduced(withoutSamples(data.data(), {0, 4}));
    const FitResult expected = fitInPlace(reduced.workspace, 1);
    ASSERT_TRUE(expected.ok()) << expected.reason;
    // Rows the data lacks and repeated ones change nothing.
    const FitResult result = fitInPlace(data.workspace, 1, {}, {}, LambdaGrid::Default, {4, 99, 0, 4});
    ASSERT_TRUE(result.ok()) << result.reason;
    EXPECT_EQ(result.lambda, expected.lambda);
    EXPECT_EQ(data.model().coef, reduced.model().coef);
    EXPECT_EQ(data.model().n_samples, 21);
    EXPECT_EQ(result.heldOut, expected.heldOut) << "the folds are those of the data without the rows";
    ASSERT_EQ(result.cv.size(), expected.cv.size());
    for (std::size_t c = 0; c < result.cv.size(); ++c) EXPECT_EQ(result.cv[c].mse, expected.cv[c].mse);
    EXPECT_EQ(data.workspace.excludedRows, (ExcludedRows{0, 4}));
    EXPECT_EQ(data.targets(), reduced.targets());
    EXPECT_EQ(data.featureRows(), reduced.featureRows());
    ASSERT_EQ(data.predictions().size(), 21u);
    EXPECT_EQ(data.predictions()[0].trueValue, data.data().targets[1]);
    // The log is that of the data without the rows, with one line more saying so.
    std::vector<std::string> log = result.log;
    const std::string rowsLine = test::lineStartingWith(log, "未参与拟合的行");
    EXPECT_EQ(rowsLine, "未参与拟合的行：2行（序号1、5），参与拟合的样本数21");
    std::erase(log, rowsLine);
    EXPECT_EQ(log, expected.log);
    // What the bootstrap resamples are the rows and targets the fit took.
    EXPECT_TRUE(bootstrapCoefficients(data.workspace, kMinBootstrapReplicates).ok());

    // All rows again: the fit of the whole data.
    Loaded whole(noisySet(23));
    ASSERT_TRUE(fitInPlace(whole.workspace, 1).ok());
    ASSERT_TRUE(fitInPlace(data.workspace, 1).ok());
    EXPECT_EQ(data.model().coef, whole.model().coef);
    EXPECT_TRUE(data.workspace.excludedRows.empty());
    EXPECT_EQ(data.targets().size(), 23u);
    EXPECT_EQ(data.predictions().size(), 23u);
}

TEST(FitFromStartColumn, LeavingOutABadRowLetsTheFitRunAndLeavingOutEveryRowIsRefused) {
    test::DiagCapture diag;
    DataSet set = noisySet(12);
    set.rows[3][1] = std::numeric_limits<double>::quiet_NaN();
    set.rows[7][0] = std::numeric_limits<double>::infinity();
    Loaded data(std::move(set));
    // The refusal names the file line of the value, not its place among the rows kept.
    const FitResult located = fitInPlace(data.workspace, 1, {}, {}, LambdaGrid::Default, {3});
    EXPECT_EQ(located.outcome, Outcome::FitFailed);
    EXPECT_EQ(test::lineStartingWith(located.log, "原因："), "原因：文件第9行第1列的值不是有限数（inf）");
    EXPECT_TRUE(fitInPlace(data.workspace, 1, {}, {}, LambdaGrid::Default, {3, 7}).ok());
    ASSERT_EQ(data.predictions().size(), 10u);

    ExcludedRows every(12);
    std::iota(every.begin(), every.end(), std::size_t{0});
    const FitResult none = fitInPlace(data.workspace, 1, {}, {}, LambdaGrid::Default, every);
    EXPECT_EQ(none.outcome, Outcome::FitFailed);
    EXPECT_EQ(none.log, (std::vector<std::string>{"拟合失败", "原因：所有数据行都未参与拟合，没有可拟合的样本"}));
    EXPECT_EQ(data.predictions().size(), 10u) << "the fit before stays";
    EXPECT_EQ(data.workspace.excludedRows, (ExcludedRows{3, 7}));
}

}  // namespace
}  // namespace matfit
