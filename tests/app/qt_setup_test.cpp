// The set-up around the QApplication: Qt's own texts in Chinese (the test main installs
// them as the program does), the Chinese box captions, UTF-8 diagnostics and the
// private runtime folder.
#include <QAction>
#include <QApplication>
#include <QByteArray>
#include <QDialogButtonBox>
#include <QFile>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QTest>
#include <QTreeView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <iostream>
#include <memory>
#include <sstream>

#include "app/dialog_seams.h"
#include "qt_support/qt_setup.h"
#include "engine/text/diagnostics.h"
#include "support/gbk_text.h"
#include "support/scratch_folder.h"

namespace matfit {
namespace {

bool hasChinese(const QString& text) {
    for (const QChar c : text)
        if (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF) return true;
    return false;
}

/// Every action text of a standard edit context menu, which Qt builds in the current language.
QStringList menuTexts(QMenu* menu) {
    QStringList texts;
    for (const QAction* action : menu->actions())
        if (!action->isSeparator()) texts << action->text();
    delete menu;
    return texts;
}

TEST(QtChinese, DialogButtonsAndFileDialogSpeakChinese) {
    EXPECT_TRUE(installQtChinese()) << "installing again is harmless";
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Open"), QStringLiteral("打开"));
    QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    EXPECT_EQ(buttons.button(QDialogButtonBox::Ok)->text(), QStringLiteral("确定"));
    EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("取消"));

    // The load dialog as the window builds it: Qt's own widget dialog on this platform.
    QFileDialog dialog(nullptr, QStringLiteral("选择玻璃配方CSV数据文件"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    for (const char* name : {"lookInLabel", "fileNameLabel", "fileTypeLabel"}) {
        const auto* label = dialog.findChild<QLabel*>(QLatin1String(name));
        ASSERT_NE(label, nullptr) << name;
        EXPECT_TRUE(hasChinese(label->text())) << name << ": " << label->text().toStdString();
    }
    const auto* box = dialog.findChild<QDialogButtonBox*>();
    ASSERT_NE(box, nullptr);
    for (const QAbstractButton* button : box->buttons())
        EXPECT_TRUE(hasChinese(button->text())) << button->text().toStdString();
}

TEST(QtChinese, TheFileListNamesFoldersAndDatesInChinese) {
    test::ScratchFolder scratch;
    const QString folder = QFile::decodeName(QByteArray::fromStdString(scratch.path()));
    ASSERT_TRUE(QDir(folder).mkdir(QStringLiteral("配方")));
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    useChineseFileDates(dialog);
    dialog.setDirectory(folder);
    auto* list = dialog.findChild<QTreeView*>();
    ASSERT_NE(list, nullptr);
    QAbstractItemModel& files = *list->model();
    const QModelIndex root = list->rootIndex();
    QTRY_COMPARE(files.rowCount(root), 1);  // the model reads the folder on a thread
    const QModelIndex type = files.index(0, 2, root), date = files.index(0, 3, root);
    EXPECT_EQ(type.data().toString(), QStringLiteral("文件夹"));
    const QDateTime modified = QFileInfo(QDir(folder).filePath(QStringLiteral("配方"))).lastModified();
    EXPECT_EQ(date.data().toString(), QLocale(QLocale::Chinese, QLocale::China).toString(modified, QLocale::ShortFormat));
}

TEST(QtChinese, EditContextMenusSpeakChinese) {
    QPlainTextEdit log;
    log.setPlainText(QStringLiteral("最优λ = 0.6"));
    QLineEdit edit(QStringLiteral("1"));
    for (const QStringList& texts :
         {menuTexts(log.createStandardContextMenu()), menuTexts(edit.createStandardContextMenu())}) {
        ASSERT_FALSE(texts.isEmpty());
        for (const QString& text : texts) EXPECT_TRUE(hasChinese(text)) << text.toStdString();
    }
}

QStringList captionAndButtons(const QMessageBox& box) {
    QStringList seen{box.windowTitle()};
    for (const QAbstractButton* button : box.buttons()) seen << button->text();
    return seen;
}

TEST(DialogSeams, RealBoxesHaveChineseCaptionsAndButtons) {
    const auto message = makeQtBox(nullptr, BoxKind::Message, QStringLiteral("模型已保存"));
    EXPECT_EQ(captionAndButtons(*message),
              QStringList({QStringLiteral("材料数据模型拟合工具"), QStringLiteral("确定")}));
    EXPECT_EQ(message->icon(), QMessageBox::Information);
    EXPECT_EQ(message->text(), QStringLiteral("模型已保存"));
    const auto error = makeQtBox(nullptr, BoxKind::Error, QString());
    EXPECT_EQ(captionAndButtons(*error),
              QStringList({QStringLiteral("材料数据模型拟合工具 - 错误"), QStringLiteral("确定")}));
    EXPECT_EQ(error->icon(), QMessageBox::Critical);
}

TEST(Utf8Diagnostics, ColumnNamesFromGbkFilesReachStandardOutputAsUtf8) {
    const DiagSink previous = currentDiagSink();
    useUtf8Diagnostics();
    EXPECT_FALSE(currentDiagSink().write) << "lines still go to the standard streams";
    std::ostringstream captured;
    std::streambuf* const out = std::cout.rdbuf(captured.rdbuf());
    diagOut() << "  性质名：" << FileText{test::toGbk("密度(g/cm3)")};
    std::cout.rdbuf(out);
    setDiagSink(previous);
    EXPECT_EQ(captured.str(), "  性质名：密度(g/cm3)\n");
}

/// Sets an environment variable for one test and restores it afterwards.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const QByteArray& value)
        : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name)) {
        value.isNull() ? qunsetenv(name) : qputenv(name, value);
    }
    ~ScopedEnv() { had_ ? qputenv(name_, old_) : qunsetenv(name_); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    bool had_;
    QByteArray old_;
};

#if defined(Q_OS_LINUX)
TEST(RuntimeDir, AMissingOrForeignSettingGetsAPrivateFolderThatQtTakesWithoutWarning) {
    const test::ScratchFolder scratch;
    const ScopedEnv temp("TMPDIR", QByteArray::fromStdString(scratch.path()));
    const QByteArray notAFolder = QByteArray::fromStdString(scratch.write("runtime-file", "x"));
    for (const QByteArray& setting : {QByteArray(), QByteArray(""), notAFolder}) {
        const ScopedEnv runtime("XDG_RUNTIME_DIR", setting);
        usePrivateRuntimeDir();
        const QByteArray dir = qgetenv("XDG_RUNTIME_DIR");
        EXPECT_TRUE(dir.startsWith(QByteArray::fromStdString(scratch.path()) + "/runtime-")) << dir.constData();
        struct stat info {};
        ASSERT_EQ(lstat(dir.constData(), &info), 0) << dir.constData();
        EXPECT_TRUE(S_ISDIR(info.st_mode));
        EXPECT_EQ(info.st_uid, geteuid());
        EXPECT_EQ(info.st_mode & 07777, 0700u);
        // The test main fails on any Qt warning.
        EXPECT_EQ(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation), QFile::decodeName(dir));
    }
}

TEST(RuntimeDir, AUsableSettingIsKept) {
    const test::ScratchFolder scratch;
    const QByteArray own = QByteArray::fromStdString(scratch.path());
    const ScopedEnv runtime("XDG_RUNTIME_DIR", own);
    usePrivateRuntimeDir();
    EXPECT_EQ(qgetenv("XDG_RUNTIME_DIR"), own);
}
#endif

}  // namespace
}  // namespace matfit
