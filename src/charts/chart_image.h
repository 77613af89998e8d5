#pragma once
// Saving a chart as an image file, and the chart's right-click menu that does it.
#include <QImage>
#include <QSize>
#include <QString>

#include <qcustomplot.h>

#include <functional>

namespace matfit {

inline constexpr QSize kChartImageSize{1200, 900};

/// Text that images of `chart` show in a row of their own under everything else: what
/// the window shows about the chart in widgets laid over it, which images leave out.
/// Empty (the default): no such row.
void setImageCaption(QCustomPlot& chart, const QString& caption);
QString imageCaption(const QCustomPlot& chart);

/// Runs `render` with `chart` laid out as its images show it: the image caption under
/// everything else, no room kept for widgets over the chart (see
/// keepBottomRoomForWidgets), no cursor crosshair. Everything is as before afterwards,
/// except the layout, which the next replot lays out for the widget again.
void withImageLayout(QCustomPlot& chart, const std::function<void()>& render);

/// `chart` drawn at `size`, pixel for pixel as QCustomPlot::toPixmap draws it, but
/// straight into an image, on which PixelScatterGraph paints many points on several
/// threads. Null when the image could not be had.
QImage chartPixels(QCustomPlot& chart, QSize size);

/// Renders `chart` at `size` into `path`: PDF when the name ends in ".pdf" (any case),
/// PNG otherwise, laid out as withImageLayout says. Works on a plot that was never
/// shown. The image is rendered in memory and replaces the file only when complete:
/// false, with any older file at `path` unchanged, when it could not be written.
bool saveChartImage(QCustomPlot& chart, const QString& path, QSize size = kChartImageSize);

/// The full path the save dialog starts with; empty: the dialog's own choice.
using SuggestedPathFn = std::function<QString()>;

struct ImageMenuSeams {
    /// Asks for the target file, starting from `suggested` (may be empty); empty when
    /// cancelled. Default: a save-file dialog.
    std::function<QString(QWidget* parent, const QString& suggested)> askPath;
    /// Reports a file that could not be written. Default: a warning box.
    std::function<void(QWidget* parent, const QString& text)> showError;
};

/// Installs `seams` for every menu whose own seams leave a function empty, and returns
/// the ones it replaces; an empty function brings back the dialog or the box. Lets a
/// test answer the menus of a window it did not build.
ImageMenuSeams setDefaultImageMenuSeams(ImageMenuSeams seams);

/// The menu's one entry.
inline const QString kSaveImageAction = QStringLiteral("保存图片…");

/// Gives `chart` a right-click menu with "保存图片…", which asks for a file starting
/// from `suggestedPath()` (asked each time, so it follows the data loaded meanwhile),
/// saves through saveChartImage and reports a failure as "图片保存失败:" + path.
void installSaveImageMenu(QCustomPlot& chart, SuggestedPathFn suggestedPath = {}, ImageMenuSeams seams = {});

}  // namespace matfit
