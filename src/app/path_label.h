#pragma once
// A label showing a file path on one line: when the path is wider than the label, its
// middle gives way to "…", so the folder's start and the file name stay in view. The
// label's text stays the whole path.
#include <QString>

class QLabel;

namespace matfit {

/// Makes `label` show its text that way, as plain text (a path is never markup).
void showPathElided(QLabel& label);

/// What `label` shows of its text at its current width.
QString shownPath(const QLabel& label);

}  // namespace matfit
