// Test entry for the window tests: one QApplication for the whole run, set up as the
// program sets up its own (runtime folder, Qt's Chinese texts), and every Qt warning
// turned into a test failure (the item model tester reports through them).
#include <QApplication>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include "qt_support/qt_setup.h"

namespace {

void failOnWarnings(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtDebugMsg || type == QtInfoMsg) return;
    ADD_FAILURE() << "Qt message: " << message.toStdString();
}

}  // namespace

int main(int argc, char** argv) {
    // Test discovery runs the binary at build time, outside the ctest environment.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    matfit::usePrivateRuntimeDir();
    // Settings a test forgets to redirect land in a test folder, not the user's.
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    matfit::installQtChinese();
    ::testing::InitGoogleTest(&argc, argv);
    qInstallMessageHandler(failOnWarnings);
    return RUN_ALL_TESTS();
}
