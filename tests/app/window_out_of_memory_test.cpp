// The window when memory runs out: a fit refused for the memory it would need and a
// load whose allocations fail part-way each log one line and leave the data, the model
// and the grid as they were. Run in a child process with little address space to spare.
#include <QDir>

#include <cstdlib>
#include <limits>

#include "support/address_space_limit.h"
#include "window_fixture.h"

namespace matfit::test {
namespace {

using WindowOutOfMemory = WindowTest;

TEST_F(WindowOutOfMemory, LogsOneLineAndKeepsTheDataTheFitAndTheGrid) {
    if (!canLimitAddressSpace()) GTEST_SKIP() << "no address-space limit here";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TfrmMain& w = *form;
    // 100 000 rows of 40 features: after a fit of the last one, a fit from the second
    // needs its 39 columns taken from the loaded rows, some 35 MB more. (A fit of every
    // column reads the loaded rows themselves.)
    QString wide;
    for (int j = 1; j <= 40; ++j) wide += QStringLiteral("x%1,").arg(j);
    wide += QStringLiteral("p\n");
    for (int i = 0; i < 100000; ++i) {
        for (int j = 0; j < 40; ++j) wide += QString::number((i * 31 + j * 17) % 97) + ',';
        wide += QString::number(i % 13) + '\n';
    }
    const QString wideFile = writeCsv("wide.csv", wide);
    // The first lines, two numbers and a remark each, promise a small data set; the 101
    // numbers of each row after them take far more.
    QString header;
    for (int j = 0; j < 100; ++j) header += QStringLiteral("c%1,").arg(j);
    const QString uneven = writeCsv("uneven.csv", header + "y\n" +
                                                      ("1,2," + QString(200, 'x') + '\n').repeated(1000) +
                                                      ("1" + QStringLiteral(",1").repeated(100) + '\n').repeated(100000));
    EXPECT_EXIT(
        {
            loadFile(wideFile);
            fitFrom("40");  // one feature: little memory
            if (!w.fitted) std::_Exit(1);
            const std::vector<double> coefficients = w.workspace.fit->model.coef;
            const QStringList firstRow = gridRow(1);
            // No progress box: Qt paints a progress bar with fills spread over a thread
            // pool, and waits for ever on a thread it could not start under the limit.
            w.progressAfterMs = std::numeric_limits<int>::max();
            if (!limitAddressSpace(32 << 20)) std::_Exit(2);

            const auto lastLineSays = [&](const QString& start) {
                const QStringList log = logLines();
                return !log.isEmpty() && log.constLast().startsWith(start);
            };
            const auto asBefore = [&] {
                return w.fitted && w.workspace.fit->model.coef == coefficients && w.workspace.rows().size() == 100000 &&
                       gridRow(1) == firstRow && w.lFileName->text() == QDir::toNativeSeparators(wideFile);
            };
            fitFrom("2");
            if (!lastLineSays(QStringLiteral("内存不足：拟合"))) std::_Exit(3);
            if (!asBefore()) std::_Exit(4);
            loadFile(uneven);
            if (!lastLineSays(QStringLiteral("内存不足：加载数据文件约需"))) std::_Exit(5);
            std::_Exit(asBefore() ? 0 : 6);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace matfit::test
