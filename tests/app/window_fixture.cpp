#include "window_fixture.h"

#include "support/gbk_text.h"

#include <QFile>
#include <QProgressDialog>
#include <QPushButton>

namespace matfit::test {

WindowTest::WindowTest() : form(std::make_unique<TfrmMain>()) {
    previousChooser = setOpenFileChooser([this](QWidget*, const OpenDialog& dialog) {
        dialogTitles << dialog.title;
        return chosenFile;
    });
    previousMessage = setMessageShower([this](QWidget*, const QString& text) { messageBoxes << text; });
    previousError = setErrorShower([this](QWidget*, const QString& text) { errorBoxes << text; });
    previousNotice = setNoticeShower([this](QWidget*, const QString& text) { notices << text; });
}

WindowTest::~WindowTest() {
    form.reset();  // it saves its settings as it closes
    setWindowSettingsPath(previousSettingsPath);
    setOpenFileChooser(std::move(previousChooser));
    setMessageShower(std::move(previousMessage));
    setErrorShower(std::move(previousError));
    setNoticeShower(std::move(previousNotice));
}

QString WindowTest::inScratch(const QString& name) const {
    return QFile::decodeName(QByteArray::fromStdString(scratch.file(QFile::encodeName(name).toStdString())));
}

QString WindowTest::writeCsv(const QString& name, const QString& utf8Text) const {
    const QString path = inScratch(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(QByteArray::fromStdString(toGbk(utf8Text)));
    return path;
}

void WindowTest::loadFile(const QString& path) {
    chosenFile = path;
    form->btnLoadCSV->click();
}

void WindowTest::fitFrom(const QString& startColumn) {
    form->edtFeatureStartCol->setText(startColumn);
    form->btnRidgeClass->click();
}

void WindowTest::cancelWhenProgressShows() {
    form->progressAfterMs = 0;
    QObject::connect(&progressCanceller, &QTimer::timeout, [this] {
        if (auto* progress = form->findChild<QProgressDialog*>(); progress && progress->isVisible())
            progress->findChild<QPushButton*>()->click();
    });
    progressCanceller.start(5);
}

QStringList WindowTest::logLines() const {
    const QString text = form->memoResult->toPlainText();
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

QStringList WindowTest::gridRow(int row) const {
    QStringList cells;
    for (int column = 0; column < form->sgData->colCount(); ++column) cells << form->sgData->cell(column, row);
    return cells;
}

}  // namespace matfit::test
