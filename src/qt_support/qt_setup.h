#pragma once
// What the programs set up around their QApplication: Qt's own texts in Chinese, the
// developer diagnostics in UTF-8, and a runtime folder that keeps Qt quiet when the
// session has none (as root, under sudo, in a container).

namespace matfit {

/// Where Qt follows the XDG rules (Linux, the BSDs): when XDG_RUNTIME_DIR is unset or
/// names no directory of the effective user, points it at a private folder (mode 0700)
/// in the temporary folder, the one Qt itself would fall back to, and Qt does not warn.
/// Does nothing elsewhere. Call before the QApplication is constructed.
void usePrivateRuntimeDir();

/// Installs Qt's Chinese translation (qtbase_zh_CN.qm in Qt's translations folder, from
/// the package qt6-translations-l10n) on the running application, whatever the user's
/// locale: the file dialogs, message box buttons and edit menus then speak Chinese. The
/// few Qt 6 texts that file lacks (the file dialogs' "Folder") come with it.
/// False, with a "[警告]" diagnostic, when the file cannot be loaded.
bool installQtChinese();

/// Developer diagnostics on standard output and error in UTF-8: column names taken
/// from a GBK data file are converted; the lines still go to the standard streams.
void useUtf8Diagnostics();

/// What the window program sets before its QApplication: usePrivateRuntimeDir and
/// useUtf8Diagnostics. installQtChinese follows once the application exists.
void prepareWindowProgram();

}  // namespace matfit
