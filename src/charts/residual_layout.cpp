#include "charts/residual_layout.h"

#include <QFontMetrics>

#include <algorithm>
#include <cmath>
#include <vector>

namespace matfit {
namespace {

constexpr double kSin45 = 0.70710678118654752;
/// Pixels kept free between any two labels or marks, and between a mark and its point.
constexpr int kGap = 3;
/// Pixels of room added beyond what was measured, since the next layout may shift the
/// plot's edges a little.
constexpr int kSlack = 2;
/// Half the size of the cumulative line's point markers, with their outline.
constexpr double kPointRadius = 3;
/// Head room over the tallest bar even when its mark needs less.
constexpr double kMinHeadRoom = 1.15;

QSize textSize(const QFont& font, const QString& text, int flags = 0) {
    return QFontMetrics(font).boundingRect(0, 0, 0, 0, Qt::TextDontClip | flags, text).size();
}

/// The font the axis draws its tick labels with: it nudges the size by 0.05 pt
/// against rounding in its text metrics.
QFont tickLabelFontAsDrawn(const QCPAxis& axis) {
    QFont font = axis.tickLabelFont();
    if (font.pointSizeF() > 0) font.setPointSizeF(font.pointSizeF() + 0.05);
    return font;
}

QSize markSize(const QCPItemText& mark) { return textSize(mark.font(), mark.text(), mark.textAlignment()); }

struct MarkBox {
    QSizeF size;  ///< on screen
    bool upward;  ///< the text reads upwards
};

/// The box of a bar's mark: upright when the text fits between the neighbouring bars'
/// marks, else reading upwards, which takes only a line's height across.
MarkBox barMarkBox(const QCPItemText& mark, double spacing) {
    const QSize text = markSize(mark);
    const bool upright = text.width() + kGap <= spacing || text.width() <= text.height();
    return upright ? MarkBox{QSizeF(text), false} : MarkBox{QSizeF(text.height(), text.width()), true};
}

/// Shows `mark` with its text box on `box` (screen pixels), upright or reading upwards.
void putMark(QCPItemText& mark, const QRectF& box, bool vertical) {
    mark.setVisible(true);
    mark.setRotation(vertical ? -90 : 0);
    const QPointF centre = box.center();
    mark.position->setCoords(mark.position->keyAxis()->pixelToCoord(centre.x()),
                             mark.position->valueAxis()->pixelToCoord(centre.y()));
}

/// Where marks may go: inside the plot, and clear of what is already there.
class FreeSpace {
public:
    explicit FreeSpace(const QRectF& plot) : plot_(plot) {}

    /// `box` moved sideways into the plot when it sticks out on the left or right.
    QRectF inside(QRectF box) const {
        if (box.left() < plot_.left()) box.moveLeft(plot_.left());
        if (box.right() > plot_.right()) box.moveRight(plot_.right());
        return box;
    }

    bool fits(const QRectF& box) const {
        if (!plot_.contains(box)) return false;
        const QRectF padded = box.adjusted(-kGap / 2.0, -kGap / 2.0, kGap / 2.0, kGap / 2.0);
        return std::none_of(taken_.begin(), taken_.end(), [&padded](const QRectF& t) { return t.intersects(padded); });
    }

    void take(const QRectF& box) { taken_.push_back(box); }

private:
    QRectF plot_;
    std::vector<QRectF> taken_;
};

/// True when the polyline `line` runs through `box` or has a point in it.
bool crosses(const QRectF& box, const QPolygonF& line) {
    if (std::any_of(line.begin(), line.end(), [&box](const QPointF& p) { return box.contains(p); })) return true;
    const QLineF edges[] = {{box.topLeft(), box.topRight()},
                            {box.topRight(), box.bottomRight()},
                            {box.bottomRight(), box.bottomLeft()},
                            {box.bottomLeft(), box.topLeft()}};
    for (qsizetype i = 1; i < line.size(); ++i) {
        const QLineF segment(line[i - 1], line[i]);
        for (const QLineF& edge : edges) {
            if (segment.intersects(edge, nullptr) == QLineF::BoundedIntersection) return true;
        }
    }
    return false;
}

}  // namespace

void BinLabelTicker::setStride(int stride) { stride_ = std::max(1, stride); }

QString BinLabelTicker::getTickLabel(double tick, const QLocale& locale, QChar formatChar, int precision) {
    const auto bin = std::lround(tick);
    return bin % stride_ == 0 ? QCPAxisTickerText::getTickLabel(tick, locale, formatChar, precision) : QString();
}

int binLabelStride(double spacing, QSize widestLabel, int gap, int bins) {
    // Labels at 45° are parallel strips: k bins apart they are k·spacing·sin 45° apart
    // across the slant and k·spacing·cos 45° along it.
    for (int stride = 1; stride < bins; ++stride) {
        const double apart = stride * spacing * kSin45;
        if (apart >= widestLabel.height() + gap || apart >= widestLabel.width() + gap) return stride;
    }
    return std::max(1, bins);
}

ResidualLayout::ResidualLayout(QCustomPlot& chart, QSharedPointer<BinLabelTicker> ticker, QCPBars& bars,
                               QCPGraph& line, const QVector<BinMarks>& marks)
    : QObject(&chart), chart_(chart), ticker_(std::move(ticker)), bars_(&bars), line_(&line),
      rightMarginFloor_(chart.axisRect()->minimumMargins().right()) {
    for (const BinMarks& bin : marks) {
        barMarks_.append(bin.bar);
        lineMarks_.append(bin.line);
        for (QCPItemText* mark : {bin.bar, bin.line}) {
            mark->setPositionAlignment(Qt::AlignCenter);
            mark->setPadding(QMargins());
        }
    }
    connect(&chart, &QCustomPlot::afterLayout, this, &ResidualLayout::arrange);
}

void ResidualLayout::forget(QCustomPlot& chart) {
    auto* earlier = chart.findChild<ResidualLayout*>(QString(), Qt::FindDirectChildrenOnly);
    if (!earlier) return;
    QMargins minimum = chart.axisRect()->minimumMargins();
    minimum.setRight(earlier->rightMarginFloor_);
    chart.axisRect()->setMinimumMargins(minimum);
    delete earlier;
}

void ResidualLayout::arrange() {
    if (!bars_ || !line_) return;
    // Each pass may move the plot's edges by a few pixels; three passes settle it.
    for (int pass = 0; pass < 3 && fitAxes(); ++pass) {
        QCPLayoutGrid& grid = *chart_.plotLayout();
        for (auto phase : {QCPLayoutElement::upPreparation, QCPLayoutElement::upMargins, QCPLayoutElement::upLayout})
            grid.update(phase);
    }
    placeMarks();
}

bool ResidualLayout::fitAxes() {
    bool changed = false;
    QCPAxisRect& rect = *chart_.axisRect();
    QCPAxis& keys = *chart_.xAxis;
    const int bins = barMarks_.size();
    if (bins == 0) return false;
    const double spacing = std::abs(keys.coordToPixel(1) - keys.coordToPixel(0));

    // Bin labels: as many as fit side by side.
    const QFont labelFont = tickLabelFontAsDrawn(keys);
    QSize widest;
    for (const QString& label : ticker_->ticks()) widest = widest.expandedTo(textSize(labelFont, label, Qt::AlignHCenter));
    const int stride = binLabelStride(spacing, widest, kGap, bins);
    if (stride != ticker_->stride()) {
        ticker_->setStride(stride);
        changed = true;
    }

    // The axis leaves out a label that would cross the chart's right edge; the last one
    // written slants towards it, so the plot keeps room on its right for that label.
    const int last = (bins - 1) / stride * stride;
    const QSize lastLabel = textSize(labelFont, ticker_->ticks().value(last), Qt::AlignHCenter);
    const double reach = keys.coordToPixel(last) + (lastLabel.width() + lastLabel.height() / 2.0) * kSin45 + 2;
    const int shortfall = static_cast<int>(std::ceil(reach - chart_.viewport().right()));
    const int needed = std::max(rightMarginFloor_, rect.margins().right() + shortfall);
    QMargins minimum = rect.minimumMargins();
    // Grow at once, shrink only by more than the slack, so the passes settle.
    if (needed > minimum.right() || needed + 2 * kSlack < minimum.right()) {
        minimum.setRight(needed == rightMarginFloor_ ? needed : needed + kSlack);
        rect.setMinimumMargins(minimum);
        changed = true;
    }

    // The count axis reaches high enough for every bar's mark over it.
    const double plotHeight = rect.height();
    const auto upperFor = [&](double slack) {
        double upper = 1.0;
        for (int i = 0; i < bins; ++i) {
            const double count = bars_->data()->at(i)->value;
            upper = std::max(upper, count * kMinHeadRoom);
            if (!barMarks_[i]) continue;
            const double reach = barMarkBox(*barMarks_[i], spacing).size.height() + kGap + slack;
            if (plotHeight > reach) upper = std::max(upper, count * plotHeight / (plotHeight - reach));
        }
        return upper;
    };
    QCPAxis& counts = *chart_.yAxis;
    const double current = counts.range().upper;
    if (upperFor(0) > current || upperFor(2 * kSlack) < current * 0.95) {
        counts.setRange(0, upperFor(kSlack));
        changed = true;
    }
    return changed;
}

void ResidualLayout::placeMarks() {
    const QRectF plot = chart_.axisRect()->rect();
    FreeSpace space(plot);
    const auto pointOf = [this](int i) {
        const QCPGraphData& point = *line_->data()->at(i);
        return QPointF(line_->keyAxis()->coordToPixel(point.key), line_->valueAxis()->coordToPixel(point.value));
    };
    // Marks keep clear of the cumulative line where they can: on 100 000 samples it
    // climbs steeply over the first, tallest bars.
    QPolygonF points;
    for (int i = 0; i < lineMarks_.size(); ++i) points << pointOf(i);

    // The counts first: they are what the bars are about. Over its bar, else inside
    // the top of it, wherever the line does not cross.
    const double spacing = std::abs(chart_.xAxis->coordToPixel(1) - chart_.xAxis->coordToPixel(0));
    const double base = bars_->valueAxis()->coordToPixel(0);
    for (int i = 0; i < barMarks_.size(); ++i) {
        const QCPBarsData& bar = *bars_->data()->at(i);
        const double x = bars_->keyAxis()->coordToPixel(bar.key);
        const double top = bars_->valueAxis()->coordToPixel(bar.value);
        QCPItemText* mark = barMarks_[i];
        if (!mark) continue;
        const MarkBox markBox = barMarkBox(*mark, spacing);
        const QSizeF box = markBox.size;
        const QRectF above = space.inside(QRectF(QPointF(x - box.width() / 2, top - kGap - box.height()), box));
        const QRectF inside(QPointF(x - box.width() / 2, top + kGap), box);
        const auto free = [&](const QRectF& c) { return space.fits(c) && !crosses(c, points); };
        // Where neither is free (a bar too low to hold its count), over it all the same.
        const QRectF* found = free(above)                               ? &above
                              : inside.bottom() <= base && free(inside) ? &inside
                              : space.fits(above)                       ? &above
                                                                        : nullptr;
        mark->setVisible(found != nullptr);
        if (!found) continue;
        putMark(*mark, *found, markBox.upward);
        space.take(*found);
    }

    // The line's points stay visible beside its marks.
    for (const QPointF& p : points)
        space.take(QRectF(p - QPointF(kPointRadius, kPointRadius), QSizeF(2 * kPointRadius, 2 * kPointRadius)));
    for (int i = 0; i < lineMarks_.size(); ++i) {
        QCPItemText* mark = lineMarks_[i];
        if (!mark) continue;
        const QPointF p = points[i];
        const QSizeF box(markSize(*mark));
        const double w = box.width(), h = box.height(), off = kPointRadius + kGap;
        // Above the point as usual, else below it, else beside it.
        const QRectF candidates[] = {
            space.inside(QRectF(p.x() - w / 2, p.y() - off - h, w, h)),
            space.inside(QRectF(p.x() - w / 2, p.y() + off, w, h)),
            QRectF(p.x() + off, p.y() - h / 2, w, h),
            QRectF(p.x() - off - w, p.y() - h / 2, w, h),
        };
        // A place off the line first, where the line would not cross the text.
        const QRectF* found = nullptr;
        for (const bool offTheLine : {true, false}) {
            for (const QRectF& c : candidates) {
                if (!found && space.fits(c) && !(offTheLine && crosses(c, points))) found = &c;
            }
        }
        mark->setVisible(found != nullptr);
        if (!found) continue;
        putMark(*mark, *found, false);
        space.take(*found);
    }
}

}  // namespace matfit
