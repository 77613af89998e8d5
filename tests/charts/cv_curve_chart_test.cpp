#include "charts/cv_curve_chart.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "chart_test_support.h"

namespace matfit {
namespace {

using test::makePlot;

/// Errors of the size a good density model has, where the charts' "#,##0.###" reads 0.
/// The candidate at 0.5 has no error (its folds failed), the one at 1.5 no standard error.
const std::vector<CvScore> kScores{
    {0.0, 4e-5, {}, 1e-5}, {0.5, std::nullopt, {}, std::nullopt}, {1.0, 3e-5, {}, 0.5e-5},
    {1.5, 3.2e-5, {}, std::nullopt}, {2.0, 5e-5, {}, 1e-5},
};

// Copies the graph's points into a map so that a whole curve can be compared at once. Points with
// the same key would merge into one, which is harmless here because each λ occurs once.
std::map<double, double> pointsOf(const QCPGraph& graph) {
    std::map<double, double> points;
    for (auto it = graph.data()->constBegin(); it != graph.data()->constEnd(); ++it) points[it->key] = it->value;
    return points;
}

TEST(CvCurveChart, DrawsTheCandidatesWithAnErrorAndTheOneStandardErrorBandAroundThem) {
    auto chart = makePlot();
    ASSERT_TRUE(plotCvCurveChart(*chart, kScores, 1.0, 1.5));

    QCPGraph *mean = nullptr, *upper = nullptr;
    for (int i = 0; i < chart->graphCount(); ++i) {
        QCPGraph* graph = chart->graph(i);
        if (graph->name() == kCvMeanTitle) mean = graph;
        // Only the graph that fills towards another one has a fill partner, so this finds the
        // band's upper edge; the lower edge is reached through it.
        if (graph->channelFillGraph()) upper = graph;
    }
    ASSERT_NE(mean, nullptr);
    // The candidate at 0.5 is missing and the one at 1.5 is present: the curve needs a mean error
    // but no standard error.
    EXPECT_EQ(pointsOf(*mean), (std::map<double, double>{{0.0, 4e-5}, {1.0, 3e-5}, {1.5, 3.2e-5}, {2.0, 5e-5}}));

    // The band's upper edge fills down to its lower one, translucent over the grid.
    ASSERT_NE(upper, nullptr);
    EXPECT_EQ(upper->name(), kCvBandTitle);
    QCPGraph* lower = upper->channelFillGraph();
    ASSERT_NE(lower, nullptr);
    // The band also skips 1.5, which has no standard error. The sums are written out as mean plus
    // error, since the map compares doubles exactly and a rounded literal could differ in the last
    // bit.
    EXPECT_EQ(pointsOf(*upper), (std::map<double, double>{{0.0, 4e-5 + 1e-5}, {1.0, 3e-5 + 0.5e-5}, {2.0, 5e-5 + 1e-5}}));
    EXPECT_EQ(pointsOf(*lower), (std::map<double, double>{{0.0, 4e-5 - 1e-5}, {1.0, 3e-5 - 0.5e-5}, {2.0, 5e-5 - 1e-5}}));
    EXPECT_NE(upper->brush().style(), Qt::NoBrush);
    EXPECT_LT(upper->brush().color().alpha(), 255);

    // One legend entry each for the curve and the band.
    EXPECT_EQ(chart->legend->itemCount(), 2);
    EXPECT_NE(chart->legend->itemWithPlottable(mean), nullptr);
    EXPECT_NE(chart->legend->itemWithPlottable(upper), nullptr);
    EXPECT_TRUE(chart->legend->visible());

    auto* title = qobject_cast<QCPTextElement*>(chart->plotLayout()->element(0, 0));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), "交叉验证曲线");
    EXPECT_EQ(chart->xAxis->label(), "λ");
    EXPECT_EQ(chart->yAxis->label(), "交叉验证均方误差");
    // Every drawn value in range, and error ticks that tell the values apart.
    EXPECT_LE(chart->xAxis->range().lower, 0.0);
    EXPECT_GE(chart->xAxis->range().upper, 2.0);
    // The limits come from the band, not the curve: the lowest edge is 3e-5 − 0.5e-5 = 2.5e-5 and
    // the highest 5e-5 + 1e-5 = 6e-5.
    EXPECT_LE(chart->yAxis->range().lower, 2.5e-5);
    EXPECT_GE(chart->yAxis->range().upper, 6e-5);
    QStringList ticks = chart->yAxis->tickVectorLabels();
    EXPECT_TRUE(ticks.contains("0.00004")) << ticks.join(' ').toStdString();
    // removeDuplicates returns how many entries it removed, so 0 means that no two ticks read the
    // same. With three decimals they would all have read 0.
    EXPECT_EQ(ticks.removeDuplicates(), 0);
}

TEST(CvCurveChart, MarksLambdaMinAndLambdaOneSeWithLabelledVerticalLines) {
    struct Case {
        double lambdaMin, lambdaOneSe;
        QStringList labels;
    };
    const Case cases[] = {
        {1.0, 1.5, {"λ_min = 1", "λ_1se = 1.5"}},
        {1e-6, 1e-6, {"λ_min = 1E-6", "λ_1se = 1E-6"}},  // one candidate both ways
        {0.60000094, 5.40000076, {"λ_min = 0.600001", "λ_1se = 5.4"}},  // two of the default search's
    };
    for (const Case& c : cases) {
        auto chart = makePlot();
        ASSERT_TRUE(plotCvCurveChart(*chart, kScores, c.lambdaMin, c.lambdaOneSe));
        std::map<QString, double> lineAt;  // label text → the λ of its line
        QList<double> lines;
        for (int i = 0; i < chart->itemCount(); ++i) {
            if (auto* line = qobject_cast<QCPItemStraightLine*>(chart->item(i))) {
                EXPECT_EQ(line->point1->coords().x(), line->point2->coords().x()) << "vertical";
                lines << line->point1->coords().x();
            } else if (auto* label = qobject_cast<QCPItemText*>(chart->item(i))) {
                lineAt[label->text()] = label->position->coords().x();
            }
        }
        EXPECT_EQ(lines, (QList<double>{c.lambdaMin, c.lambdaOneSe}));
        // Both lines come first, so that neither is drawn over a label.
        EXPECT_TRUE(qobject_cast<QCPItemStraightLine*>(chart->item(1)) && qobject_cast<QCPItemText*>(chart->item(2)));
        ASSERT_EQ(lineAt.size(), 2u);
        EXPECT_EQ(lineAt[c.labels[0]], c.lambdaMin);
        EXPECT_EQ(lineAt[c.labels[1]], c.lambdaOneSe);
    }
}

TEST(CvCurveChart, PutsTheExtendedSearchOnALogarithmicAxisAndTheDefaultOneBackOnALinearOne) {
    // Log-spaced candidates from 1e-12 to 1e4, the error lowest at 1e-10.
    std::vector<CvScore> scores;
    for (int e = -120; e <= 40; ++e) {
        const double lambda = std::pow(10.0, e / 10.0);
        scores.push_back({lambda, 1.0 + std::fabs(e + 100) * 0.01, {}, 0.02});
    }
    auto chart = makePlot();
    ASSERT_TRUE(plotCvCurveChart(*chart, scores, 1e-10, 3.98107e-9));
    EXPECT_EQ(chart->xAxis->scaleType(), QCPAxis::stLogarithmic);
    EXPECT_NE(dynamic_cast<QCPAxisTickerLog*>(chart->xAxis->ticker().data()), nullptr);
    EXPECT_LT(chart->xAxis->range().lower, 1e-12);
    EXPECT_GT(chart->xAxis->range().upper, 1e4);
    chart->replot();
    for (const double tick : chart->xAxis->tickVector()) {
        EXPECT_NEAR(std::log10(tick), std::round(std::log10(tick)), 1e-9) << "a power of ten";
    }
    QStringList labels;
    for (int i = 0; i < chart->itemCount(); ++i) {
        if (auto* label = qobject_cast<QCPItemText*>(chart->item(i))) labels << label->text();
    }
    labels.sort();
    EXPECT_EQ(labels, (QStringList{"λ_1se = 3.98107E-9", "λ_min = 1E-10"}));

    ASSERT_TRUE(plotCvCurveChart(*chart, kScores, 1.0, 1.5));
    EXPECT_EQ(chart->xAxis->scaleType(), QCPAxis::stLinear);
    EXPECT_EQ(dynamic_cast<QCPAxisTickerLog*>(chart->xAxis->ticker().data()), nullptr);
    EXPECT_LE(chart->xAxis->range().lower, 0.0);
}

TEST(CvCurveChart, CandidatesSpreadUnevenlyOverDecadesGetALogarithmicAxis) {
    std::vector<CvScore> extended;
    for (int k = -9; k <= 3; ++k) extended.push_back({std::pow(10.0, k), 1e-4 + 1e-6 * (k + 9), {}, 1e-6});
    EXPECT_TRUE(isLogSpaced(extended));
    EXPECT_FALSE(isLogSpaced(kScores)) << "evenly spaced, and starting at 0";
    std::vector<CvScore> defaultSearch;  // 1e-6 + k·(10 − 1e-6)/50
    for (int k = 0; k <= 50; ++k) defaultSearch.push_back({1e-6 + k * (10 - 1e-6) / 50, 1e-4, {}, 1e-6});
    EXPECT_FALSE(isLogSpaced(defaultSearch));
    EXPECT_FALSE(isLogSpaced({extended[0], extended[1], extended[2]})) << "two decades are not enough";
    std::vector<CvScore> widened = extended;  // widened again further out, with a larger factor
    widened.push_back({1e6, 2e-4, {}, 1e-6});
    EXPECT_TRUE(isLogSpaced(widened));

    auto chart = makePlot();
    ASSERT_TRUE(plotCvCurveChart(*chart, extended, 1e-9, 1e-3));
    chart->replot();
    EXPECT_EQ(chart->xAxis->scaleType(), QCPAxis::stLogarithmic);
    EXPECT_LT(chart->xAxis->range().lower, 1e-9);
    EXPECT_GT(chart->xAxis->range().upper, 1e3);
    const QStringList ticks = chart->xAxis->tickVectorLabels();
    EXPECT_TRUE(ticks.contains("1E-6")) << ticks.join(' ').toStdString();
    EXPECT_TRUE(ticks.contains("1")) << ticks.join(' ').toStdString();
    // Which side of its line a label takes follows the log scale's middle (1e-3 here): right
    // of a line left of it, left of a line right of it.
    ASSERT_TRUE(plotCvCurveChart(*chart, extended, 1e-5, 10));
    std::map<QString, Qt::Alignment> sides;
    for (int i = 0; i < chart->itemCount(); ++i) {
        if (auto* label = qobject_cast<QCPItemText*>(chart->item(i))) {
            sides[label->text()] = label->positionAlignment() & (Qt::AlignLeft | Qt::AlignRight);
        }
    }
    EXPECT_EQ(sides, (std::map<QString, Qt::Alignment>{{"λ_min = 0.00001", Qt::AlignLeft}, {"λ_1se = 10", Qt::AlignRight}}));

    // The same chart back on evenly spaced candidates: linear again.
    ASSERT_TRUE(plotCvCurveChart(*chart, kScores, 1.0, 1.5));
    EXPECT_EQ(chart->xAxis->scaleType(), QCPAxis::stLinear);
}

TEST(CvCurveChart, WithoutAnyMeanErrorReturnsFalseAndLeavesTheChartCleared) {
    // No candidates at all, and candidates without a mean error. The second of these has a
    // standard error of 0.1, which alone must not count as something to draw.
    const std::vector<CvScore> noErrors[] = {{}, {{0.1, std::nullopt, {}, std::nullopt}, {0.2, std::nullopt, {}, 0.1}}};
    for (const auto& scores : noErrors) {
        auto chart = makePlot();
        // A full chart is drawn first, so the zero counts below prove that the old graphs and
        // markers were removed and not just that nothing was added.
        ASSERT_TRUE(plotCvCurveChart(*chart, kScores, 1.0, 1.5));
        EXPECT_FALSE(hasCvCurve(scores));
        EXPECT_FALSE(plotCvCurveChart(*chart, scores, 0.1, 0.1));
        EXPECT_EQ(chart->plottableCount(), 0);
        EXPECT_EQ(chart->itemCount(), 0);
    }
}

}  // namespace
}  // namespace matfit
