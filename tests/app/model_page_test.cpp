// The model page: the curve and the table of a fit, the copy and the interval command.
#include <QApplication>
#include <QClipboard>
#include <QTableWidget>

#include <qcustomplot.h>

#include "window_fixture.h"

namespace matfit::test {
namespace {

using ModelPageTest = WindowTest;

TEST_F(ModelPageTest, ShowsTheFitsCurveAndCoefficientsAndCopiesThemAsTabSeparatedText) {
    TfrmMain& w = *form;
    ModelPage& page = *w.tsModel;
    w.btnModel->click();
    EXPECT_EQ(w.pgMain->currentWidget(), w.tsModel);
    EXPECT_FALSE(page.btnBootstrap->isEnabled()) << "nothing to resample before a fit";

    loadFile(writeCsv("glass.csv", kGlassCsv));
    fitFrom("1");
    ASSERT_TRUE(w.fitted);
    EXPECT_TRUE(page.figures->text().contains(QStringLiteral("λ_1se")));
    EXPECT_GT(page.cvChart->graphCount(), 0);
    ASSERT_EQ(page.coefTable->rowCount(), 4);
    const QStringList lines = page.tableText().split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[0], QStringLiteral("特征\t系数\t最小值\t最大值\t95%下限\t95%上限"));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("截距\t%1\t\t\t").arg(w.ridgeModel.coef[0], 0, 'f', 6)));
    // A feature row: its name from the header, its coefficient and its column's range.
    const QStringList first = lines[2].split('\t');
    ASSERT_EQ(first.size(), 6);
    EXPECT_EQ(first[0], QStringLiteral("SiO2"));
    EXPECT_EQ(first[1], QString::number(w.ridgeModel.coef[1], 'f', 6));
    EXPECT_EQ(first[2], QString::number(w.ridgeModel.feature_min[0], 'f', 6));
    EXPECT_EQ(first[3], QString::number(w.ridgeModel.feature_max[0], 'f', 6));

    page.btnCopyTable->click();
    EXPECT_EQ(QApplication::clipboard()->text(), page.tableText());

    // Intervals on the page: the refits run while a progress box waits.
    page.spnReplicates->setValue(20);
    page.btnBootstrap->click();
    EXPECT_TRUE(errorBoxes.isEmpty()) << errorBoxes.join('|').toStdString();
    for (int row = 0; row < 4; ++row) {
        const double low = page.coefTable->item(row, 4)->text().toDouble();
        const double high = page.coefTable->item(row, 5)->text().toDouble();
        EXPECT_LE(low, high) << row;
    }
    EXPECT_TRUE(logLines().join('\n').contains(QStringLiteral("自助法")));

    // A start column the data do not have takes the rows the fit was made from: the
    // command says why it cannot run.
    fitFrom("9");
    ASSERT_EQ(errorBoxes.size(), 1);
    const qsizetype before = logLines().size();
    page.btnBootstrap->click();
    ASSERT_EQ(logLines().size(), before + 1);
    EXPECT_FALSE(logLines().last().isEmpty());

    // A new load leaves no fit to show.
    loadFile(writeCsv("glass.csv", kGlassCsv));
    EXPECT_EQ(page.coefTable->rowCount(), 0);
    EXPECT_FALSE(page.btnBootstrap->isEnabled());
}

}  // namespace
}  // namespace matfit::test
