// matfit-cli's tests run in-process, started as the program starts: the heap set up
// for large data sets, and a QApplication for the widgets --plots draws.
#include <QApplication>

#include <gtest/gtest.h>

#include "qt_support/qt_setup.h"
#include "engine/platform/large_pages.h"

int main(int argc, char** argv) {
    matfit::useLargePagesForHeap();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    matfit::usePrivateRuntimeDir();
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
