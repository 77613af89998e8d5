#include "charts/chart_image.h"

#include <QBuffer>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QMenu>
#include <QMessageBox>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QPixmap>

#include <string_view>
#include <utility>

#include "charts/cursor_readout.h"
#include "charts/png_file.h"
#include "engine/files/file_replace.h"

namespace matfit {
namespace {

const char* const kImageCaptionProperty = "matfitImageCaption";

QString askImagePath(QWidget* parent, const QString& suggested) {
    const QString png = QStringLiteral("PNG 图片 (*.png)");
    const QString pdf = QStringLiteral("PDF 文件 (*.pdf)");
    QString filter = suggested.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive) ? pdf : png;
    QString path = QFileDialog::getSaveFileName(parent, QStringLiteral("保存图片"), suggested, png + ";;" + pdf, &filter);
    const QString suffix = filter == pdf ? QStringLiteral(".pdf") : QStringLiteral(".png");
    if (!path.isEmpty() && QFileInfo(path).suffix().isEmpty()) path += suffix;
    return path;
}

void warn(QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::Warning, QStringLiteral("保存图片"), text, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);  // the text names a path, which is never markup
    box.exec();
}

ImageMenuSeams& defaultSeams() {
    static ImageMenuSeams seams;
    return seams;
}

/// The brush QCustomPlot fills its background with, which it keeps to itself.
QBrush backgroundBrush(const QCustomPlot& chart) {
    struct Background : QCustomPlot {
        static QBrush of(const QCustomPlot& plot) { return plot.*(&Background::mBackgroundBrush); }
    };
    return Background::of(chart);
}

/// The chart as a PNG file's bytes, marked 96 DPI as QCustomPlot::savePng marks it.
QByteArray pngBytes(QCustomPlot& chart, QSize size) {
    QImage image = chartPixels(chart, size);
    if (image.isNull()) return {};
    constexpr int kDotsPerMeterAt96Dpi = static_cast<int>(96 / 0.0254);
    image.setDotsPerMeterX(kDotsPerMeterAt96Dpi);
    image.setDotsPerMeterY(kDotsPerMeterAt96Dpi);
    if (!image.hasAlphaChannel()) return opaquePngBytes(image);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Qt maps quality 80 to zlib's fastest level.
    constexpr int kPngQuality = 80;
    return image.save(&buffer, "PNG", kPngQuality) ? bytes : QByteArray();
}

/// The chart as a one-page vector PDF of `size` points, as QCustomPlot::savePdf draws it.
QByteArray pdfBytes(QCustomPlot& chart, QSize size) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(72);  // one device unit per point
        writer.setPageLayout(QPageLayout(QPageSize(size, QPageSize::Point, QString(), QPageSize::ExactMatch),
                                         QPageLayout::Portrait, QMarginsF(), QPageLayout::Point));
        writer.setPageMargins(QMarginsF(), QPageLayout::Point);
        QCPPainter painter;
        if (!painter.begin(&writer)) return {};
        painter.setMode(QCPPainter::pmVectorized);
        painter.setWindow(QRect(QPoint(0, 0), size));
        chart.toPainter(&painter, size.width(), size.height());
        painter.end();
    }  // the writer finishes the document when it goes
    return bytes;
}

}  // namespace

QImage chartPixels(QCustomPlot& chart, QSize size) {
    // A pixmap filled with the background's colour: the format QCustomPlot::toPixmap draws in.
    const QBrush background = backgroundBrush(chart);
    QPixmap probe(1, 1);
    probe.fill(background.style() == Qt::SolidPattern ? background.color() : QColor(Qt::transparent));
    QImage image(size, probe.toImage().format());
    if (image.isNull()) return image;
    // toPainter fills the background with its brush over this, as toPixmap does on a
    // pixmap filled with the brush's colour.
    image.fill(Qt::transparent);
    QCPPainter painter(&image);
    if (!painter.isActive()) return {};
    chart.toPainter(&painter, size.width(), size.height());
    return image;
}

void setImageCaption(QCustomPlot& chart, const QString& caption) { chart.setProperty(kImageCaptionProperty, caption); }

QString imageCaption(const QCustomPlot& chart) { return chart.property(kImageCaptionProperty).toString(); }

void withImageLayout(QCustomPlot& chart, const std::function<void()>& render) {
    QCPLayer* crosshair = chart.layer(kCrosshairLayer);
    const bool crosshairVisible = crosshair && crosshair->visible();
    if (crosshair) crosshair->setVisible(false);

    QCPLayoutGrid& grid = *chart.plotLayout();
    const QMargins roomForWidgets = grid.margins();
    grid.setMargins(QMargins());

    // A hidden layout element still takes its room, so the caption row exists only here.
    QCPTextElement* caption = nullptr;
    if (const QString text = imageCaption(chart); !text.isEmpty()) {
        caption = new QCPTextElement(&chart, text);
        const int row = grid.rowCount();
        grid.insertRow(row);
        grid.addElement(row, 0, caption);
        grid.setRowStretchFactor(row, 0.001);  // as high as its text, no more
    }

    render();

    if (caption) {
        grid.take(caption);
        delete caption;
        grid.simplify();  // drops the row that held it
    }
    grid.setMargins(roomForWidgets);
    if (crosshair) crosshair->setVisible(crosshairVisible);
}

bool saveChartImage(QCustomPlot& chart, const QString& path, QSize size) {
    QByteArray bytes;
    withImageLayout(chart, [&] {
        bytes = path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive) ? pdfBytes(chart, size) : pngBytes(chart, size);
    });
    // Rendering at another size left the layout at that size; lay it out for the widget
    // again, or hit tests would use the image's geometry. The layout alone, as a replot
    // begins: the widget's drawing is still that of this layout, and drawing it again
    // would cost as much as the image (100 000 points).
    for (const auto phase : {QCPLayoutElement::upPreparation, QCPLayoutElement::upMargins, QCPLayoutElement::upLayout})
        chart.plotLayout()->update(phase);
    emit chart.afterLayout();

    // The image goes to the file in one step, so a failing write keeps the older image.
    return !bytes.isEmpty() &&
           replaceFile(QFile::encodeName(path).toStdString(), std::string_view(bytes.constData(), bytes.size())) ==
               ReplaceResult::Written;
}

ImageMenuSeams setDefaultImageMenuSeams(ImageMenuSeams seams) { return std::exchange(defaultSeams(), std::move(seams)); }

void installSaveImageMenu(QCustomPlot& chart, SuggestedPathFn suggestedPath, ImageMenuSeams seams) {
    if (!suggestedPath) suggestedPath = [] { return QString(); };
    chart.setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(&chart, &QWidget::customContextMenuRequested, &chart, [&chart, suggestedPath, seams](const QPoint& pos) {
        auto* menu = new QMenu(&chart);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->addAction(kSaveImageAction, &chart, [&chart, suggestedPath, seams] {
            // The defaults are looked up now, so they may change after the menu was installed.
            const ImageMenuSeams& fallback = defaultSeams();
            const auto askPath = seams.askPath ? seams.askPath : fallback.askPath ? fallback.askPath : askImagePath;
            const auto showError = seams.showError ? seams.showError : fallback.showError ? fallback.showError : warn;
            const QString path = askPath(&chart, suggestedPath());
            if (path.isEmpty()) return;
            if (!saveChartImage(chart, path)) showError(&chart, QStringLiteral("图片保存失败:") + path);
        });
        menu->popup(chart.mapToGlobal(pos));
    });
}

}  // namespace matfit
