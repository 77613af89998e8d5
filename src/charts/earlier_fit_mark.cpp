#include "charts/earlier_fit_mark.h"

#include <qcustomplot.h>

namespace matfit {
namespace {

const QString kMarkLayer = QStringLiteral("earlierFit");
/// How much of the window's colour lies over the picture: enough to grey it, little
/// enough to leave it readable.
constexpr int kVeilAlpha = 170;
const QColor kCaptionColour(0x60, 0x60, 0x60);

QCPLayer& markLayer(QCustomPlot& chart) {
    if (QCPLayer* layer = chart.layer(kMarkLayer)) return *layer;
    // Over everything else, the legend and the crosshair included.
    chart.addLayer(kMarkLayer, chart.layer(chart.layerCount() - 1), QCustomPlot::limAbove);
    return *chart.layer(kMarkLayer);
}

QCPItemText* markCaption(const QCustomPlot& chart) {
    const QCPLayer* layer = chart.layer(kMarkLayer);
    if (!layer) return nullptr;
    for (QCPLayerable* child : layer->children()) {
        if (auto* text = qobject_cast<QCPItemText*>(child)) return text;
    }
    return nullptr;
}

}  // namespace

void markAsEarlierFit(QCustomPlot& chart, const QString& caption) {
    QCPLayer& layer = markLayer(chart);
    for (QCPLayerable* child : layer.children()) {
        if (auto* item = qobject_cast<QCPAbstractItem*>(child)) chart.removeItem(item);
    }

    auto* veil = new QCPItemRect(&chart);
    veil->setLayer(&layer);
    veil->setClipToAxisRect(false);
    veil->setSelectable(false);
    veil->topLeft->setType(QCPItemPosition::ptViewportRatio);
    veil->bottomRight->setType(QCPItemPosition::ptViewportRatio);
    veil->topLeft->setCoords(0, 0);
    veil->bottomRight->setCoords(1, 1);
    QColor veilColour = chart.palette().color(QPalette::Base);
    veilColour.setAlpha(kVeilAlpha);
    veil->setPen(Qt::NoPen);
    veil->setBrush(veilColour);

    auto* text = new QCPItemText(&chart);
    text->setLayer(&layer);
    text->setClipToAxisRect(false);
    text->setSelectable(false);
    text->position->setType(QCPItemPosition::ptViewportRatio);
    text->position->setCoords(0.5, 0.4);
    text->setPositionAlignment(Qt::AlignCenter);
    text->setTextAlignment(Qt::AlignCenter);
    text->setPadding(QMargins(8, 6, 8, 6));
    text->setColor(kCaptionColour);
    text->setPen(QPen(kCaptionColour));
    text->setBrush(chart.palette().color(QPalette::Base));
    text->setText(caption);
    chart.replot();
}

QString earlierFitCaption(const QCustomPlot& chart) {
    const QCPItemText* caption = markCaption(chart);
    return caption ? caption->text() : QString();
}

}  // namespace matfit
