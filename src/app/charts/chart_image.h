#pragma once
// Saving a chart as an image file, and the chart's right-click menu that does it.
#include <QSize>
#include <QString>

#include <qcustomplot.h>

#include <functional>

namespace matfit {

inline constexpr QSize kChartImageSize{1200, 900};

/// Renders `chart` at `size` into `path`: PDF when the name ends in ".pdf" (any case),
/// PNG otherwise, leaving out the cursor crosshair. Works on a plot that was never
/// shown. The image is rendered in memory and replaces the file only when complete:
/// false, with any older file at `path` unchanged, when it could not be written.
bool saveChartImage(QCustomPlot& chart, const QString& path, QSize size = kChartImageSize);

struct ImageMenuSeams {
    /// Asks for the target file; empty when cancelled. Default: a save-file dialog.
    std::function<QString(QWidget* parent)> askPath;
    /// Reports a file that could not be written. Default: a warning box.
    std::function<void(QWidget* parent, const QString& text)> showError;
};

/// The menu's one entry.
inline const QString kSaveImageAction = QStringLiteral("保存图片…");

/// Gives `chart` a right-click menu with "保存图片…", which saves through
/// saveChartImage and reports a failure as "图片保存失败:" + path.
void installSaveImageMenu(QCustomPlot& chart, ImageMenuSeams seams = {});

}  // namespace matfit
