#pragma once
// What the window keeps from one run to the next: the widths the user gave the grid,
// the log and the chart pane with the splitter between them. Everything else starts
// as designed.
#include <QList>
#include <QString>

#include <optional>

namespace matfit {

/// The pane widths saved by the last savePaneSizes, when there are `count` positive ones.
std::optional<QList<int>> savedPaneSizes(qsizetype count);
/// Keeps `sizes` for the next start.
void savePaneSizes(const QList<int>& sizes);

/// Keeps the settings in the INI file `path` instead of the user's configuration folder
/// (tests); an empty path brings back the user's. Returns the path it replaces.
QString setWindowSettingsPath(QString path);

}  // namespace matfit
