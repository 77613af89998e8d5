// Test entry for tests that need widgets: one QApplication for the whole run.
#include <QApplication>

#include <gtest/gtest.h>

#include "qt_support/qt_setup.h"

int main(int argc, char** argv) {
    // Test discovery runs the binary at build time, outside the ctest environment.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    matfit::usePrivateRuntimeDir();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
