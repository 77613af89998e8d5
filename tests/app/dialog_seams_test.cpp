// The replaceable dialogs, the command guard and the up-down arrows.
#include <QDir>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

#include "app/dialog_seams.h"
#include "app/up_down.h"

namespace matfit {
namespace {

TEST(QtFileFilter, TurnsDescriptionPatternPairsIntoQtFilters) {
    EXPECT_EQ(qtFileFilter(QStringLiteral("CSV文件 (*.csv)|*.csv|所有文件 (*.*)|*.*")),
              QStringLiteral("CSV文件 (*.csv);;所有文件 (*.*)"));
    EXPECT_EQ(qtFileFilter("Text|*.txt;*.log"), "Text (*.txt *.log)");
    // Patterns the description already shows are not listed a second time.
    EXPECT_EQ(qtFileFilter(QStringLiteral("模型文件 (*.json;*.csv)|*.json;*.csv")), QStringLiteral("模型文件 (*.json *.csv)"));
    EXPECT_EQ(qtFileFilter("Text (old)|*.txt"), "Text (old) (*.txt)");
    EXPECT_EQ(qtFileFilter(""), "");
}

TEST(OpenDialog, KeepsTheLastChosenFileWhenCancelled) {
    QString answer = "/data/a.csv";
    const OpenFileChooser previous = setOpenFileChooser([&](QWidget*, const OpenDialog&) { return answer; });
    OpenDialog dialog;
    EXPECT_TRUE(dialog.execute(nullptr));
    answer.clear();
    EXPECT_FALSE(dialog.execute(nullptr));
    EXPECT_EQ(dialog.fileName, QDir::toNativeSeparators("/data/a.csv"));
    setOpenFileChooser(previous);
}

TEST(RunCommand, ShowsAnEscapingExceptionInTheErrorBoxAndGoesOn) {
    QStringList shown;
    const MessageShower previous = setErrorShower([&](QWidget*, const QString& text) { shown << text; });
    runCommand(nullptr, [] { throw std::invalid_argument("起始列索引越界"); });
    runCommand(nullptr, [] { throw 42; });
    runCommand(nullptr, [] { throw std::bad_alloc(); });
    runCommand(nullptr, [] {});
    EXPECT_EQ(shown, QStringList({QStringLiteral("起始列索引越界"), QString(),
                                  QStringLiteral("内存不足：执行命令，命令未完成")}));
    setErrorShower(previous);
}

TEST(UpDown, StepsTheTypedNumberWithinItsLimits) {
    QLineEdit edit;
    UpDown upDown;
    upDown.setMinimum(1);
    upDown.setAssociate(&edit);
    upDown.setPosition(1);
    upDown.setMaximum(3);

    upDown.step(1);
    EXPECT_EQ(edit.text(), "2");
    edit.setText("3");
    upDown.step(1);
    EXPECT_EQ(edit.text(), "3") << "the maximum holds";
    edit.setText("abc");
    upDown.step(-1);
    EXPECT_EQ(edit.text(), "2") << "text that is no number steps from the last position";

    upDown.setMaximum(0);  // below the minimum: the up arrow counts down
    upDown.setPosition(1);
    upDown.step(1);
    EXPECT_EQ(edit.text(), "0");
}

}  // namespace
}  // namespace matfit
