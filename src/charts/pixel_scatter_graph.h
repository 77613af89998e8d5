#pragma once
// A scatter graph for many points that stays fast without thinning the data:
// QCustomPlot's adaptive sampling keeps only a few points per pixel column and can drop
// an isolated point between others, so instead every occupied pixel is drawn once.
#include <qcustomplot.h>

namespace matfit {

class PixelScatterGraph : public QCPGraph {
public:
    /// Added to the axes' plot like QCustomPlot::addGraph; adaptive sampling off.
    PixelScatterGraph(QCPAxis* keyAxis, QCPAxis* valueAxis);

    /// Replaces the data with `points` sorted by key as QCPDataContainer::set sorts them:
    /// points of equal keys by the same std::sort, so that they end in the same order,
    /// with a comparison the compiler can inline; distinct keys by a radix sort.
    void setPoints(QVector<QCPGraphData> points);

protected:
    /// Points that fall on the same pixel look alike: draws each pixel's first one.
    /// O(n) with a bit per pixel of the device (a hash set for points off it); 100 000
    /// points along a line cover a few thousand pixels.
    /// On an image, many points are painted on several threads (paintScatterInBands).
    void drawScatterPlot(QCPPainter* painter, const QVector<QPointF>& scatters,
                         const QCPScatterStyle& style) const override;
};

}  // namespace matfit
