// Saves the README's pictures of the main window: the example data loaded and fitted,
// once with the scatter chart and once with the residual distribution chart showing.
// The window is the program's own; only its dialogs are answered here, through the seams.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>

#include <cstdlib>
#include <iostream>

#include "app/app_look.h"
#include "app/dialog_seams.h"
#include "app/fm_main.h"

namespace {

/// Clicks `button`, lets the window repaint, and saves the whole window as `path`.
bool clickAndGrab(matfit::TfrmMain& window, QPushButton& button, const QString& path) {
    button.click();
    QApplication::processEvents();
    // Quality 0 is the strongest compression: the pictures are committed.
    if (window.grab().save(path, "PNG", 0)) return true;
    std::cerr << "matfit_screenshots: cannot write " << QFile::encodeName(path).constData() << '\n';
    return false;
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    if (argc != 3) {
        std::cerr << "usage: matfit_screenshots DATA.csv OUT_DIR\n";
        return EXIT_FAILURE;
    }
    // The file name is shown in the window as given, so a relative name keeps the pictures
    // free of the folder they were taken in.
    const QString dataFile = QFile::decodeName(argv[1]);
    const QDir outDir(QFile::decodeName(argv[2]));

    QApplication::setFont(matfit::windowFont());
    matfit::setOpenFileChooser([&dataFile](QWidget*, const matfit::OpenDialog&) { return dataFile; });
    // A modal box would stop the run; what it would say goes to standard error instead.
    const auto report = [](QWidget*, const QString& text) { std::cerr << text.toStdString() << '\n'; };
    matfit::setMessageShower(report);
    matfit::setErrorShower(report);

    matfit::TfrmMain window;
    window.show();
    QApplication::processEvents();
    window.btnLoadCSV->click();
    window.btnRidgeClass->click();
    if (!window.fitted) {
        std::cerr << "matfit_screenshots: the fit of " << argv[1] << " did not complete\n";
        return EXIT_FAILURE;
    }
    const bool saved = clickAndGrab(window, *window.btnDrawScatter, outDir.filePath(QStringLiteral("window-scatter.png"))) &&
                       clickAndGrab(window, *window.btnDrawPareto, outDir.filePath(QStringLiteral("window-residuals.png")));
    return saved ? EXIT_SUCCESS : EXIT_FAILURE;
}
