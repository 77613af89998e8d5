#pragma once
// Many scatter marks painted on several threads with the pixels they would have had
// painted one after another. The image is cut into bands of columns or rows, across the
// longer side of where the marks lie; each band is painted on an image of its own, its
// pixels copied in with room around them, by a painter in the same state moved by a
// whole number of pixels, with every mark that reaches into the band in their order, and
// its pixels copied back. Qt's raster engine works in fixed point after the translation,
// so a whole-pixel move leaves every mark's coverage as it was, and a mark never reaches
// the edge of a band's image, so none is clipped where it would not have been. That holds
// for circles (their fill and their outline); rectangles are cut by the clip in floating
// point, where an offset can change a rounding at the clip's edges.
#include <QPointF>
#include <QVector>

#include <qcustomplot.h>

#include <functional>

namespace matfit {

/// Paints `points` (in the painter's coordinates), in this order, on `painter` as given;
/// called on several threads at once, each with a painter of its own.
using ScatterPainter = std::function<void(QCPPainter& painter, const QVector<QPointF>& points)>;

/// Paints `points` through `paint` onto the image `painter` paints on, in bands on
/// several threads, when no pixel of a mark lies further than `reach` pixels from its
/// point. False, with nothing painted, when the painter is not one whose image can be
/// cut so: not painting a QImage with the raster engine, transformed by more than a
/// translation, clipped to other than one rectangle, or a point not finite. The caller
/// then paints the points itself.
bool paintScatterInBands(QCPPainter& painter, const QVector<QPointF>& points, double reach,
                         const ScatterPainter& paint);

}  // namespace matfit
