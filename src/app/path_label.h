#pragma once
// A label showing a file path on one line: when the path is wider than the label, its
// middle gives way to "…", so the folder's start and the file name stay in view. The
// label's text stays the whole path, and its tooltip (the whole path too) shows as
// plain text.
#include <QString>

class QLabel;

namespace matfit {

/// Makes `label` show its text that way, as plain text (a path is never markup), and
/// its tooltip as plain text too.
void showPathElided(QLabel& label);

/// What a tooltip must be set to for `text` to show as it is: markup that displays
/// `text`, every character literally, on the lines it has.
QString plainToolTip(const QString& text);

/// What `label` shows of its text at its current width.
QString shownPath(const QLabel& label);

}  // namespace matfit
