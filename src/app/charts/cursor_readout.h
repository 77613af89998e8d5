#pragma once
// Live read-out on the scatter chart: over one of its series, a crosshair through the
// pointer and the pointer's true and predicted values in a label.
#include <QColor>
#include <QLabel>
#include <QPointF>

#include <qcustomplot.h>

namespace matfit {

/// The buffered layer holding the crosshair, so a mouse move repaints only that layer.
inline const QString kCrosshairLayer = QStringLiteral("crosshair");

/// Background under the crosshair (the plot area's brush, else the button-face colour
/// of the palette) with its blue component inverted (blue XOR 255), so the crosshair
/// stands out from whatever background it crosses.
QColor crosshairColour(const QCustomPlot& chart);

/// When a series lies under `pos` (widget pixels, within the plot's selection
/// tolerance): moves the crosshair to `pos` and sets `target` to
/// " 真实值:<x>, 预测值:<y>", the pointer's axis values in "#,##0.###"; returns true.
/// Anywhere else (empty plot area, axes, legend, no series at all) changes nothing and
/// returns false.
bool showCursorValues(QCustomPlot& chart, const QPointF& pos, QLabel& target);

}  // namespace matfit
