#pragma once
// The look the window and its message boxes share.
#include <QFont>

namespace matfit {

/// Segoe UI 9 pt where installed; otherwise a font that has Chinese glyphs.
QFont windowFont();

/// Registers the compiled-in resources (help text, icon). The window's constructor
/// calls it; a static library's resources are not registered on their own.
void registerResources();

}  // namespace matfit
