#include "app/charts/chart_image.h"

#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>

#include "app/charts/cursor_readout.h"

namespace matfit {
namespace {

QString askImagePath(QWidget* parent) {
    const QString png = QStringLiteral("PNG 图片 (*.png)");
    const QString pdf = QStringLiteral("PDF 文件 (*.pdf)");
    QString filter = png;
    QString path = QFileDialog::getSaveFileName(parent, QStringLiteral("保存图片"), QString(), png + ";;" + pdf, &filter);
    const QString suffix = filter == pdf ? QStringLiteral(".pdf") : QStringLiteral(".png");
    if (!path.isEmpty() && QFileInfo(path).suffix().isEmpty()) path += suffix;
    return path;
}

void warn(QWidget* parent, const QString& text) { QMessageBox::warning(parent, QStringLiteral("保存图片"), text); }

}  // namespace

bool saveChartImage(QCustomPlot& chart, const QString& path, QSize size) {
    QCPLayer* crosshair = chart.layer(kCrosshairLayer);
    const bool crosshairVisible = crosshair && crosshair->visible();
    if (crosshair) crosshair->setVisible(false);

    const bool saved = path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)
                           ? chart.savePdf(path, size.width(), size.height())
                           : chart.savePng(path, size.width(), size.height());

    if (crosshair) crosshair->setVisible(crosshairVisible);
    // Rendering at another size left the layout at that size; lay it out for the widget
    // again, or hit tests would use the image's geometry.
    chart.replot();
    return saved;
}

void installSaveImageMenu(QCustomPlot& chart, ImageMenuSeams seams) {
    if (!seams.askPath) seams.askPath = askImagePath;
    if (!seams.showError) seams.showError = warn;
    chart.setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(&chart, &QWidget::customContextMenuRequested, &chart, [&chart, seams](const QPoint& pos) {
        auto* menu = new QMenu(&chart);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->addAction(kSaveImageAction, &chart, [&chart, seams] {
            const QString path = seams.askPath(&chart);
            if (path.isEmpty()) return;
            if (!saveChartImage(chart, path)) seams.showError(&chart, QStringLiteral("图片保存失败:") + path);
        });
        menu->popup(chart.mapToGlobal(pos));
    });
}

}  // namespace matfit
