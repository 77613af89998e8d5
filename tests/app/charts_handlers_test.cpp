// "散点图", "残差图", "导出模型" and the cursor read-out on the scatter chart.
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>

#include <algorithm>

#include <stdexcept>

#include "charts/chart_image.h"
#include "charts/chart_text.h"
#include "charts/earlier_fit_mark.h"
#include "window_fixture.h"

namespace matfit::test {
namespace {

/// The window's fit replaced by a copy that `change` altered.
template <class Change>
void changeFit(TfrmMain& w, const Change& change) {
    RidgeFit fit = *w.workspace.fit;
    change(fit);
    w.workspace.fit = std::make_shared<const RidgeFit>(std::move(fit));
}

class ChartCommands : public WindowTest {
protected:
    /// Loads the glass data as glass.csv and fits it from the first column.
    QString loadAndFit() {
        const QString path = writeCsv("glass.csv", kGlassCsv);
        loadFile(path);
        fitFrom("1");
        EXPECT_TRUE(form->fitted);
        return path;
    }

    /// The log lines written since `before` lines were there.
    QStringList linesSince(qsizetype before) const { return logLines().mid(before); }

    static QStringList fileLines(const QString& path) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) return {};
        return QString::fromLatin1(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }
};

TEST_F(ChartCommands, BeforeAFitEachChartLogsNotFittedAndStaysOnItsPage) {
    for (QPushButton* button : {form->btnDrawScatter, form->btnDrawPareto}) {
        form->btnClearLog->click();
        button->click();
        EXPECT_EQ(logLines(), QStringList{"未拟合"});
        EXPECT_EQ(form->pgMain->currentWidget(), form->tsAbout);
    }
    EXPECT_FALSE(form->scatterDrawn);
    EXPECT_FALSE(form->residualChartDrawn);
    EXPECT_EQ(form->Chart1->plottableCount(), 0);
}

TEST_F(ChartCommands, AfterANewLoadEachPictureNamesTheFitItShowsUntilItIsRedrawn) {
    TfrmMain& w = *form;
    loadAndFit();
    w.btnDrawScatter->click();
    EXPECT_TRUE(earlierFitCaption(*w.Chart1).isEmpty()) << "a current picture carries no mark";

    // Another file with another property: the scatter chart drawn from glass.csv is
    // marked; the residual chart, never drawn, shows nothing to mark.
    loadFile(writeCsv("refraction.csv", QString(kGlassCsv).replace(QStringLiteral("密度"), QStringLiteral("折射率"))));
    ASSERT_TRUE(w.dataLoaded);
    const QString caption = earlierFitCaption(*w.Chart1);
    EXPECT_TRUE(caption.contains(QStringLiteral("上次拟合：glass.csv · 密度"))) << caption.toStdString();
    EXPECT_TRUE(caption.contains(QStringLiteral("已加载新数据，请重新拟合")));
    EXPECT_GT(w.Chart1->plottableCount(), 0) << "the picture itself stays";
    EXPECT_FALSE(w.lHint->isEnabled()) << "its equation is greyed with it";
    EXPECT_TRUE(earlierFitCaption(*w.chtPareto).isEmpty());

    // A fit alone redraws nothing: the mark stays, naming still the fit it shows, also
    // after one more load.
    fitFrom("1");
    w.btnDrawPareto->click();
    loadFile(writeCsv("third.csv", kGlassCsv));
    EXPECT_EQ(earlierFitCaption(*w.Chart1), caption);
    EXPECT_TRUE(earlierFitCaption(*w.chtPareto).contains(QStringLiteral("refraction.csv · 折射率")));

    fitFrom("1");
    w.btnDrawScatter->click();
    EXPECT_TRUE(earlierFitCaption(*w.Chart1).isEmpty());
    EXPECT_TRUE(w.lHint->isEnabled());
    EXPECT_FALSE(earlierFitCaption(*w.chtPareto).isEmpty()) << "until it is drawn again";
    w.btnDrawPareto->click();
    EXPECT_TRUE(earlierFitCaption(*w.chtPareto).isEmpty());
}

TEST_F(ChartCommands, ScatterChartIsDrawnOncePerFit) {
    TfrmMain& w = *form;
    loadAndFit();
    qsizetype before = logLines().size();
    w.btnDrawScatter->click();
    const QStringList drawn = linesSince(before);
    ASSERT_EQ(drawn.size(), 4) << drawn.join('|').toStdString();
    EXPECT_EQ(drawn[0], "=== 拟合线参数 ===");
    EXPECT_TRUE(drawn[1].startsWith("实际拟合线方程：y = "));
    EXPECT_EQ(drawn[3], "散点图绘制完成（含理想线+实际拟合线）！");
    EXPECT_TRUE(w.scatterDrawn);
    EXPECT_EQ(w.pgMain->currentWidget(), w.tsScatter);
    EXPECT_EQ(w.Chart1->plottableCount(), 3);
    EXPECT_EQ(w.Chart1->graph(0)->data()->size(), 6);
    EXPECT_TRUE(w.lHint->text().startsWith("实际拟合线 (y="));
    EXPECT_EQ(w.Chart1->toolTip(), w.lHint->text());

    w.btnAbout->click();
    before = logLines().size();
    w.btnDrawScatter->click();
    EXPECT_TRUE(linesSince(before).isEmpty()) << "a second click only switches the page";
    EXPECT_EQ(w.pgMain->currentWidget(), w.tsScatter);

    // A new fit from another column: the next click draws its predictions.
    fitFrom("2");
    EXPECT_FALSE(w.scatterDrawn);
    before = logLines().size();
    w.btnDrawScatter->click();
    EXPECT_EQ(linesSince(before).size(), 4);
    EXPECT_TRUE(w.scatterDrawn);
}

TEST_F(ChartCommands, ScatterChartWithoutPredictionsLogsTheMessageAndTriesAgainNextTime) {
    TfrmMain& w = *form;
    loadAndFit();
    w.btnDrawScatter->click();
    const QString hint = w.lHint->text();
    w.workspace.predictions.reset();
    w.scatterDrawn = false;

    for (int click = 0; click < 2; ++click) {
        const qsizetype before = logLines().size();
        w.btnDrawScatter->click();
        EXPECT_EQ(linesSince(before), QStringList{"无法绘制散点图：无预测数据！"});
        EXPECT_FALSE(w.scatterDrawn);
        EXPECT_EQ(w.pgMain->currentWidget(), w.tsScatter);
        EXPECT_EQ(w.Chart1->plottableCount(), 0);
        EXPECT_EQ(w.lHint->text(), hint) << "the hint keeps the last drawing's equation";
    }
}

TEST_F(ChartCommands, ResidualChartIsDrawnOncePerFit) {
    TfrmMain& w = *form;
    loadAndFit();
    qsizetype before = logLines().size();
    w.btnDrawPareto->click();
    EXPECT_TRUE(linesSince(before).isEmpty());
    EXPECT_TRUE(w.residualChartDrawn);
    EXPECT_EQ(w.pgMain->currentWidget(), w.tsPareto);
    ASSERT_EQ(w.chtPareto->plottableCount(), 2);
    EXPECT_EQ(w.chtPareto->plottable(0)->name(), "分段样本数");
    EXPECT_EQ(w.chtPareto->plottable(1)->name(), "累计百分比");

    // Until the next fit a click only switches pages: a changed chart stays as it is.
    w.chtPareto->clearPlottables();
    w.btnDrawPareto->click();
    EXPECT_EQ(w.chtPareto->plottableCount(), 0);
    fitFrom("2");
    w.btnDrawPareto->click();
    EXPECT_EQ(w.chtPareto->plottableCount(), 2);
    EXPECT_TRUE(w.residualChartDrawn);
    EXPECT_TRUE(messageBoxes.isEmpty());
}

TEST_F(ChartCommands, ResidualChartFailuresLeaveTheFlagClear) {
    TfrmMain& w = *form;
    loadAndFit();

    changeFit(w, [](RidgeFit& fit) { fit.rel_residuals.clear(); });
    qsizetype before = logLines().size();
    w.btnDrawPareto->click();
    EXPECT_EQ(linesSince(before), QStringList{"相对残差向量为空！"});
    EXPECT_EQ(w.pgMain->currentWidget(), w.tsPareto);
    EXPECT_FALSE(w.residualChartDrawn);

    // A perfect fit: every relative residual is 0.
    w.btnAbout->click();
    changeFit(w, [](RidgeFit& fit) { fit.rel_residuals.assign(6, 0.0); });
    before = logLines().size();
    w.btnDrawPareto->click();
    EXPECT_EQ(messageBoxes, QStringList{"无有效相对残差数据！"});
    EXPECT_EQ(linesSince(before), QStringList{"分段统计失败！"});
    EXPECT_EQ(w.pgMain->currentWidget(), w.tsPareto);
    EXPECT_FALSE(w.residualChartDrawn);
    EXPECT_EQ(w.chtPareto->plottableCount(), 0);

    // An exception inside the drawing is logged; the page stays as it was.
    w.btnAbout->click();
    const MessageShower recorder = setMessageShower([](QWidget*, const QString&) { throw std::runtime_error("无法显示"); });
    before = logLines().size();
    w.btnDrawPareto->click();
    setMessageShower(recorder);
    EXPECT_EQ(linesSince(before), QStringList{"绘图失败：无法显示"});
    EXPECT_EQ(w.pgMain->currentWidget(), w.tsAbout);
    EXPECT_FALSE(w.residualChartDrawn);
    EXPECT_TRUE(errorBoxes.isEmpty());
}

TEST_F(ChartCommands, ExportBeforeAFitWritesNothing) {
    const QString path = writeCsv("glass.csv", kGlassCsv);
    loadFile(path);
    const qsizetype before = logLines().size();
    form->btnExportMD->click();
    EXPECT_EQ(linesSince(before), QStringList{"请先拟合!"});
    EXPECT_FALSE(QFile::exists(path + "_模型.csv"));
    EXPECT_FALSE(QFile::exists(path + "_拟合残差.csv"));
}

TEST_F(ChartCommands, ExportWritesBothFilesNextToTheDataFile) {
    const QString path = loadAndFit();
    const qsizetype before = logLines().size();
    form->btnExportMD->click();
    EXPECT_EQ(linesSince(before), (QStringList{"模型已保存:" + path + "_模型.csv", "拟合残差已保存:" + path + "_拟合残差.csv",
                                               "完整精度模型已保存:" + path + "_模型.json"}));
    EXPECT_EQ(fileLines(path + "_模型.csv").size(), 10);
    EXPECT_EQ(fileLines(path + "_拟合残差.csv").size(), 3 + 6);
}

TEST_F(ChartCommands, ExportNamesTheFilesAfterTheLastFileThatLoaded) {
    const QString path = loadAndFit();
    loadFile(inScratch("missing.csv"));  // chosen in the dialog, but it fails to load
    const qsizetype before = logLines().size();
    form->btnExportMD->click();
    EXPECT_EQ(linesSince(before), (QStringList{"模型已保存:" + path + "_模型.csv", "拟合残差已保存:" + path + "_拟合残差.csv",
                                               "完整精度模型已保存:" + path + "_模型.json"}));
    EXPECT_FALSE(QFile::exists(inScratch("missing.csv_模型.csv")));
}

TEST_F(ChartCommands, AnUnwritableModelFileStillGetsTheResidualFileWritten) {
    const QString path = loadAndFit();
    // A folder in the model file's place cannot be opened for writing, whoever runs the test.
    ASSERT_TRUE(QDir().mkdir(path + "_模型.csv"));
    const qsizetype before = logLines().size();
    form->btnExportMD->click();
    // The JSON describes the same model as the model file, so it is not saved without it.
    EXPECT_EQ(linesSince(before),
              (QStringList{"模型保存失败:" + path + "_模型.csv", "拟合残差已保存:" + path + "_拟合残差.csv",
                           "完整精度模型保存失败:" + path + "_模型.json",
                           "注意：完整精度模型文件未替换：它与模型描述同一个模型，须一同保存，而模型未能保存；原有的文件（如有）保持不变"}));
    EXPECT_EQ(fileLines(path + "_拟合残差.csv").size(), 9);
    EXPECT_FALSE(QFile::exists(path + "_模型.json"));
}

TEST_F(ChartCommands, ChartsOfferToSaveThemselvesAsImages) {
    EXPECT_EQ(form->Chart1->contextMenuPolicy(), Qt::CustomContextMenu);
    EXPECT_EQ(form->chtPareto->contextMenuPolicy(), Qt::CustomContextMenu);
}

TEST_F(ChartCommands, TheSaveDialogStartsBesideTheDataFileNamedAfterIt) {
    const PopupWarningsMuted muted;
    QStringList asked;
    const ImageMenuSeams earlier = setDefaultImageMenuSeams({[&asked](QWidget*, const QString& suggested) {
                                                                 asked << suggested;
                                                                 return QString();  // cancelled
                                                             },
                                                             {}});
    const auto askBoth = [this] {
        for (QCustomPlot* chart : {form->Chart1, form->chtPareto}) {
            emit chart->customContextMenuRequested(QPoint(10, 10));
            QMenu* menu = chart->findChild<QMenu*>();
            ASSERT_NE(menu, nullptr);
            menu->actions().value(0)->trigger();
            delete menu;
        }
    };
    askBoth();  // nothing loaded yet: the dialog's own choice
    const QString path = loadAndFit();
    askBoth();
    // A picture kept from an earlier file is offered beside that file, not the one loaded since.
    form->btnDrawScatter->click();
    loadFile(writeCsv("other.csv", kGlassCsv));
    askBoth();
    setDefaultImageMenuSeams(earlier);
    EXPECT_EQ(asked, (QStringList{QString(), QString(), path + "_散点图.png", path + "_残差分布图.png", path + "_散点图.png",
                                  inScratch("other.csv") + "_残差分布图.png"}));
}

TEST_F(ChartCommands, ResidualChartLabelsFollowTheWindowsWidth) {
    TfrmMain& w = *form;
    loadAndFit();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    w.btnDrawPareto->click();
    const auto writtenLabels = [&w] {
        QCoreApplication::processEvents();  // the resize reaches the chart and its queued replot runs
        w.chtPareto->replot();
        qsizetype written = 0;
        for (const QString& label : w.chtPareto->xAxis->tickVectorLabels()) written += !label.isEmpty();
        return written;
    };
    const QSize designed = w.size();
    const qsizetype atDefault = writtenLabels();
    w.resize(designed.width() + 900, designed.height());
    EXPECT_EQ(writtenLabels(), 15) << "a wide chart writes every bin's label";
    w.resize(designed);
    EXPECT_EQ(writtenLabels(), atDefault) << "and thins them again when narrowed";
    EXPECT_LT(atDefault, 15);
}

class CursorReadOut : public ChartCommands {
protected:
    void SetUp() override {
        loadAndFit();
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        form->btnDrawScatter->click();
        QCoreApplication::processEvents();  // the chart page's layout gives Chart1 its size
        form->Chart1->replot();
    }

    void moveMouseTo(QPointF pos) {
        QMouseEvent move(QEvent::MouseMove, pos, form->Chart1->mapToGlobal(pos), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(form->Chart1, &move);
    }

    void clickAt(QPointF pos, Qt::MouseButton button = Qt::LeftButton) {
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, pos, form->Chart1->mapToGlobal(pos), button,
                              type == QEvent::MouseButtonPress ? button : Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(form->Chart1, &event);
        }
    }

    QPointF pixelOf(const PredictionPair& p) const {
        return {form->Chart1->xAxis->coordToPixel(p.trueValue), form->Chart1->yAxis->coordToPixel(p.predictedValue)};
    }
};

TEST_F(CursorReadOut, OverAPointShowsThePointersValuesThenTheSampleNumberWithThePointsOwnValues) {
    QCustomPlot& chart = *form->Chart1;
    const auto valuesAt = [&chart](QPointF pos) {
        return " 真实值:" + chartNumberText(chart.xAxis->pixelToCoord(pos.x()), chart.locale()) +
               ", 预测值:" + chartNumberText(chart.yAxis->pixelToCoord(pos.y()), chart.locale());
    };
    // Sample 3 has the lowest true value: the graph, sorted by true value, holds it first.
    // A pixel off the point: the pointer's values, then the point's own.
    const PredictionPair sample3 = form->workspace.pairs()[2];
    const QPointF nearPoint = pixelOf(sample3) + QPointF(2, 1);
    moveMouseTo(nearPoint);
    EXPECT_EQ(form->lXY->text(), valuesAt(nearPoint) + "  序号 3 (" +
                                     significantText(sample3.trueValue, chart.locale()) + ", " +
                                     significantText(sample3.predictedValue, chart.locale()) + ")");

    // Over the ideal line between the points: the values alone.
    const QPointF onLine = pixelOf({1.0, 1.0});
    moveMouseTo(onLine);
    EXPECT_EQ(form->lXY->text(), valuesAt(onLine));
    EXPECT_TRUE(errorBoxes.isEmpty());
}

TEST_F(CursorReadOut, ClickingAPointSelectsItsSamplesRowAndScrollsItIntoView) {
    TfrmMain& w = *form;
    loadFile(QStringLiteral(MATFIT_EXAMPLE_CSV));
    fitFrom("1");
    w.btnDrawScatter->click();
    w.Chart1->replot();
    // The last of 200 rows, below the grid's view; no other sample shares its point.
    const int sample = static_cast<int>(w.workspace.pairs().size()) - 1;
    const PredictionPair point = w.workspace.pairs().back();
    for (int i = 0; i < sample; ++i) {
        ASSERT_FALSE(w.workspace.pairs()[i].trueValue == point.trueValue && w.workspace.pairs()[i].predictedValue == point.predictedValue);
    }
    const auto inView = [&w](int row) {
        return w.sgData->viewport()->rect().intersects(w.sgData->visualRect(w.sgData->model()->index(row, 0)));
    };
    const auto selectedRows = [&w] {
        QList<int> rows;
        for (const QModelIndex& index : w.sgData->selectionModel()->selectedRows()) rows << index.row();
        return rows;
    };
    ASSERT_FALSE(inView(sample));

    clickAt(pixelOf(point));
    EXPECT_EQ(selectedRows(), QList<int>{sample});
    EXPECT_EQ(w.sgData->currentIndex().row(), sample);
    EXPECT_TRUE(inView(sample));

    // Away from every point, and with the right button (the image menu's), nothing changes.
    clickAt(w.Chart1->axisRect()->rect().topLeft() + QPointF(4, 4));
    clickAt(pixelOf(w.workspace.pairs().front()), Qt::RightButton);
    EXPECT_EQ(selectedRows(), QList<int>{sample});
}

/// Where a label draws its one line of text, by its alignment.
QRect textRect(const QLabel& label) {
    const int width = label.fontMetrics().horizontalAdvance(label.text());
    const QRect box = label.geometry();
    return label.alignment() & Qt::AlignRight ? QRect(box.right() - width + 1, box.top(), width, box.height())
                                              : QRect(box.left(), box.top(), width, box.height());
}

TEST_F(CursorReadOut, HintAndReadOutStayReadableTogetherAsTheWindowIsResized) {
    TfrmMain& w = *form;
    moveMouseTo(pixelOf(w.workspace.pairs()[2]) + QPointF(1, 0));
    ASSERT_FALSE(w.lXY->text().isEmpty());
    ASSERT_FALSE(w.lHint->text().isEmpty());

    const QSize designed = w.size();
    for (const int grow : {0, -50, 400}) {  // the default size, a narrower and a wider chart
        w.resize(designed.width() + grow, designed.height());
        QCoreApplication::processEvents();
        w.Chart1->replot();
        const std::string where = "chart width " + std::to_string(w.Chart1->width());
        const QRect hint = textRect(*w.lHint), readOut = textRect(*w.lXY);
        EXPECT_FALSE(hint.intersects(readOut)) << where;
        EXPECT_TRUE(w.Chart1->rect().contains(hint)) << where << ": the hint shows whole";
        EXPECT_TRUE(w.Chart1->rect().contains(readOut)) << where << ": the read-out shows whole";
        // The plot and its legend end above both labels.
        const int labelsTop = std::min(w.lHint->y(), w.lXY->y());
        EXPECT_LE(w.Chart1->legend->outerRect().bottom(), labelsTop) << where;
    }
}

TEST_F(CursorReadOut, OverEmptyPlotAreaChangesNothing) {
    // The upper left corner of the plot is far from the points and from both lines.
    const QRect plot = form->Chart1->axisRect()->rect();
    moveMouseTo(plot.topLeft() + QPointF(4, 4));
    EXPECT_TRUE(form->lXY->text().isEmpty());
}

}  // namespace
}  // namespace matfit::test
