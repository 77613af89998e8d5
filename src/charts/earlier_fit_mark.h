#pragma once
// A chart that still shows the picture of a fit made on other data (the picture stays
// until the next drawing after a fit) says so: greyed over, with a caption naming what
// it was fitted on.
#include <QString>

class QCustomPlot;

namespace matfit {

/// Greys the picture on `chart` and shows `caption` in a box over its middle, replacing
/// an earlier such mark. The next drawing removes the mark with the chart's other items;
/// images saved meanwhile carry it.
void markAsEarlierFit(QCustomPlot& chart, const QString& caption);

/// The caption `markAsEarlierFit` shows when it is there, else an empty text.
QString earlierFitCaption(const QCustomPlot& chart);

}  // namespace matfit
