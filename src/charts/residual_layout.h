#pragma once
// Keeps the residual chart readable at whatever size it is laid out: the window's narrow
// chart page, a resized window, a 1200 × 900 image. QCustomPlot places tick labels and
// text items without looking at their neighbours, so after every layout this thins the
// bin labels, makes room for the last one, and puts each value mark where it stays inside
// the plot and clear of the others, or leaves it out.
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QVector>

#include <qcustomplot.h>

namespace matfit {

/// The bin labels under the bars. Every bin keeps its tick mark, but only every
/// stride-th label is written, from the first bin on; the others stay blank.
class BinLabelTicker : public QCPAxisTickerText {
public:
    int stride() const { return stride_; }
    /// Values below 1 count as 1.
    void setStride(int stride);

protected:
    QString getTickLabel(double tick, const QLocale& locale, QChar formatChar, int precision) override;

private:
    int stride_ = 1;
};

/// Smallest stride at which labels rotated by 45°, `spacing` pixels from bin to bin,
/// keep `gap` pixels between neighbours: either across the slant (line height) or along
/// it (the widest label). `bins` when not even one label per chart fits.
int binLabelStride(double spacing, QSize widestLabel, int gap, int bins);

/// The marks of one bin: over its bar (the count) and over its cumulative point.
struct BinMarks {
    QCPItemText* bar = nullptr;
    QCPItemText* line = nullptr;
};

/// Arranges the residual chart after each of its layouts, for the screen and for images;
/// owned by the chart, and gone with the next drawing (forget). The bars and the line
/// share the bottom axis, whose ticker must be `ticker`; the bars use the left axis, the
/// line the right one.
class ResidualLayout : public QObject {
    Q_OBJECT
public:
    ResidualLayout(QCustomPlot& chart, QSharedPointer<BinLabelTicker> ticker, QCPBars& bars, QCPGraph& line,
                   const QVector<BinMarks>& marks);

    /// Removes the arrangement of an earlier drawing, if any.
    static void forget(QCustomPlot& chart);

private:
    void arrange();
    /// Label stride, room on the right for the last label, head room over the bars for
    /// their marks. True when something changed, so the chart must be laid out again.
    bool fitAxes();
    void placeMarks();

    QCustomPlot& chart_;
    QSharedPointer<BinLabelTicker> ticker_;
    QPointer<QCPBars> bars_;
    QPointer<QCPGraph> line_;
    QVector<QPointer<QCPItemText>> barMarks_, lineMarks_;
    int rightMarginFloor_;
};

}  // namespace matfit
