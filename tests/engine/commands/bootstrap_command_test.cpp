// Coefficient intervals through the command layer: the log lines, the refused requests
// and cancelling.
#include <memory>

#include <gtest/gtest.h>

#include "engine/commands/bootstrap_command.h"
#include "engine/commands/fit_command.h"
#include "engine/text/number_text.h"
#include "support/address_space_limit.h"
#include "support/diag_capture.h"
#include "support/held_workspace.h"
#include "support/log_lines.h"

namespace matfit {
namespace {

/// A sample number, then three features (SiO2, Na2O, CaO) whose target is linear in them
/// plus a little noise; fitted from the second column without the 0-based file columns
/// `excluded`, the columns named `header`.
std::unique_ptr<test::HeldWorkspace> fittedData(const std::vector<std::int32_t>& excluded = {},
                                                std::vector<std::string> header = {"no", "SiO2", "Na2O", "CaO"}) {
    Matrix raw;
    std::vector<double> y;
    for (int i = 0; i < 30; ++i) {
        const double a = (i * 7) % 11, b = (i * 3) % 5, c = (i * 5) % 13;
        raw.push_back({i + 1.0, a, b, c});
        y.push_back(1.0 + 0.5 * a - 2.0 * b + 0.25 * c + ((i * 17) % 7) * 0.01);
    }
    DataSet set = test::loadedSet(raw, y);
    set.featureNames = std::move(header);
    auto held = std::make_unique<test::HeldWorkspace>(std::move(set));
    EXPECT_TRUE(fitInPlace(held->workspace, 2, excluded).ok());
    return held;
}

TEST(BootstrapCoefficients, LogsAnIntervalForTheInterceptAndEveryFittedFeature) {
    test::DiagCapture diag;
    struct Case {
        std::vector<std::string> header;
        std::vector<std::int32_t> excluded;
        std::vector<std::string> logNames;
    };
    const Case cases[] = {
        {{"no", "SiO2", "Na2O", "CaO"}, {}, {"截距", "SiO2", "Na2O", "CaO"}},
        {{"no", "SiO2", "Na2O", "CaO"}, {2}, {"截距", "SiO2", "CaO"}},
        // A header with fewer names than the rows have numbers: those columns are numbered.
        {{"no", "SiO2"}, {}, {"截距", "SiO2", "第3列", "第4列"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.logNames.back());
        const auto held = fittedData(c.excluded, c.header);
        const BootstrapResult result = bootstrapCoefficients(held->workspace, 50);
        ASSERT_TRUE(result.ok()) << result.reason;
        EXPECT_TRUE(result.reason.empty());
        EXPECT_EQ(result.intervals.replicates, 50);
        ASSERT_EQ(result.log.size(), c.logNames.size() + 1);
        EXPECT_EQ(result.log.front(), "系数95%区间（自助法，50次重抽样）：");
        const std::vector<double>& coef = held->model().coef;
        for (std::size_t j = 0; j < c.logNames.size(); ++j) {
            const std::string& name = c.logNames[j];
            const double lo = result.intervals.lo[j], hi = result.intervals.hi[j];
            EXPECT_EQ(test::lineStartingWith(result.log, name + "："),
                      name + "：[" + formatFixed(lo, 6) + ", " + formatFixed(hi, 6) + "]");
            EXPECT_LE(lo, coef[j]) << name;
            EXPECT_GE(hi, coef[j]) << name;
        }
        // The fixed seed repeats the run.
        EXPECT_EQ(bootstrapCoefficients(held->workspace, 50).log, result.log);
    }
}

TEST(BootstrapCoefficients, RefusesWithoutAFitOrWithTooFewReplicates) {
    test::DiagCapture diag;
    const auto fitted = fittedData();
    test::HeldWorkspace unfitted({{1, 2}, {2, 1}, {3, 5}}, {1, 2, 3});
    // Columns taken again after the fit, as a failed fit from another column leaves them.
    const auto stale = fittedData();
    Matrix shorter = stale->featureRows();
    for (auto& row : shorter) row.pop_back();
    stale->workspace.featureRows = std::make_shared<const Matrix>(std::move(shorter));
    struct Case {
        const Workspace& workspace;
        int replicates;
        const char* reason;
    };
    const Case cases[] = {
        {unfitted.workspace, 20, "自助法需要先成功拟合模型"},
        {stale->workspace, 20, "自助法需要先成功拟合模型"},
        {fitted->workspace, 1, "自助法重抽样次数至少为2（当前：1）"},
        {fitted->workspace, 100001, "自助法重抽样次数至多为100000（当前：100001）"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        const BootstrapResult result = bootstrapCoefficients(c.workspace, c.replicates);
        EXPECT_EQ(result.outcome, Outcome::FitFailed);
        EXPECT_EQ(result.reason, c.reason);
        EXPECT_TRUE(result.log.empty());
        EXPECT_TRUE(result.intervals.lo.empty());
    }
}

TEST(BootstrapCoefficients, ResamplesWhoseCoefficientsWouldNotFitInMemoryAreRefusedBeforeAnyRefit) {
    if (!test::canLimitAddressSpace()) GTEST_SKIP() << "no address-space limit here";
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    // 100 000 replicates of 201 coefficients keep about 165 MB; the child has 32 MB to spare.
    EXPECT_EXIT(
        {
            test::DiagCapture diag;
            Matrix rows;
            std::vector<double> targets;
            for (int i = 0; i < 300; ++i) {
                std::vector<double> row;
                for (int j = 0; j < 200; ++j) row.push_back(((i + 1) * (j + 3) * 7919) % 101);
                targets.push_back(row[0] - 0.5 * row[1] + (i % 7));
                rows.push_back(std::move(row));
            }
            test::HeldWorkspace held(rows, targets);
            if (!fitInPlace(held.workspace, 1, {}).ok()) std::_Exit(1);
            if (!test::limitAddressSpace(32 << 20)) std::_Exit(2);
            const BootstrapResult result = bootstrapCoefficients(held.workspace, kMaxBootstrapReplicates);
            if (result.outcome != Outcome::OutOfMemory) std::_Exit(10 + static_cast<int>(result.outcome));
            if (result.log.size() != 1 || !result.log.front().starts_with("内存不足：计算系数区间约需")) std::_Exit(3);
            std::_Exit(result.intervals.lo.empty() ? 0 : 4);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(BootstrapCoefficients, StoppedByProgressIsCancelled) {
    test::DiagCapture diag;
    const auto held = fittedData();
    const BootstrapResult result = bootstrapCoefficients(held->workspace, 20, [](int done, int) { return done < 3; });
    EXPECT_EQ(result.outcome, Outcome::Cancelled);
    EXPECT_EQ(result.reason, "已取消自助法");
    EXPECT_EQ(result.log, std::vector<std::string>{"已取消自助法"});
    EXPECT_TRUE(result.intervals.cancelled);
    EXPECT_TRUE(result.intervals.lo.empty());
}

}  // namespace
}  // namespace matfit
