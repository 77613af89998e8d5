#include "qt_support/qt_setup.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QString>
#include <QTranslator>
#include <QtGlobal>

#include <utility>

#include "qt_support/qt_text.h"
#include "engine/text/diagnostics.h"

#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN) && !defined(Q_OS_ANDROID) && !defined(Q_OS_WASM)
#define MATFIT_XDG_RUNTIME_DIR 1
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#endif

namespace matfit {
namespace {

const char* const kTranslatorName = "matfit-qtbase-zh_CN";
const char* const kGapsTranslatorName = "matfit-qtbase-zh_CN-gaps";

/// Texts of Qt 6 that its Chinese translation does not have (it still names the class
/// that gave the file dialogs' type column before Qt 6): they would show in English.
class QtChineseGaps : public QTranslator {
public:
    using QTranslator::QTranslator;
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* sourceText, const char* = nullptr, int = -1) const override {
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0) return {};
        static const std::pair<const char*, const char*> kTexts[] = {
            {"Folder", "文件夹"}, {"Drive", "驱动器"}, {"File", "文件"}, {"Shortcut", "快捷方式"}};
        for (const auto& [english, chinese] : kTexts) {
            if (qstrcmp(sourceText, english) == 0) return QString::fromUtf8(chinese);
        }
        return {};
    }
};

#ifdef MATFIT_XDG_RUNTIME_DIR

/// Qt accepts only a real directory (no symbolic link) of the effective user; it fixes
/// the permissions itself.
bool isOwnDirectory(const QByteArray& path) {
    struct stat info {};
    return lstat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == geteuid();
}

/// TEMP/runtime-USER with mode 0700, made when missing. If another user holds that
/// name, a fresh folder of our own (mkdtemp makes it 0700); empty if neither works.
QByteArray privateRuntimeDir() {
    const uid_t uid = geteuid();
    const passwd* user = getpwuid(uid);  // start-up: no other thread looks users up
    const QByteArray name = user ? QByteArray(user->pw_name) : QByteArray::number(uid);
    const QByteArray dir = QFile::encodeName(QDir::tempPath()) + "/runtime-" + name;
    if ((mkdir(dir.constData(), 0700) == 0 || errno == EEXIST) && isOwnDirectory(dir) &&
        chmod(dir.constData(), 0700) == 0) {
        return dir;
    }
    QByteArray fresh = dir + "-XXXXXX";
    return mkdtemp(fresh.data()) ? fresh : QByteArray();
}

#endif

}  // namespace

void usePrivateRuntimeDir() {
#ifdef MATFIT_XDG_RUNTIME_DIR
    const QByteArray current = qgetenv("XDG_RUNTIME_DIR");
    if (!current.isEmpty() && isOwnDirectory(current)) return;
    const QByteArray dir = privateRuntimeDir();
    if (!dir.isEmpty()) qputenv("XDG_RUNTIME_DIR", dir);
#endif
}

bool installQtChinese() {
    QCoreApplication* application = QCoreApplication::instance();
    if (!application) return false;
    if (application->findChild<QTranslator*>(QLatin1String(kTranslatorName), Qt::FindDirectChildrenOnly)) return true;
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    auto* translator = new QTranslator(application);
    translator->setObjectName(QLatin1String(kTranslatorName));
    if (translator->load(QStringLiteral("qtbase_zh_CN"), folder) && QCoreApplication::installTranslator(translator)) {
        auto* gaps = new QtChineseGaps(application);
        gaps->setObjectName(QLatin1String(kGapsTranslatorName));
        QCoreApplication::installTranslator(gaps);
        return true;
    }
    delete translator;
    diagErr() << "[警告] 未能加载 Qt 中文翻译 "
              << QDir(folder).filePath(QStringLiteral("qtbase_zh_CN.qm")).toStdString()
              << "（软件包 qt6-translations-l10n），文件对话框等 Qt 自带的文字将显示为英文";
    return false;
}

void useUtf8Diagnostics() {
    DiagSink sink;
    sink.decodeFileText = qtTextCodec().fileTextToUtf8;
    setDiagSink(std::move(sink));
}

void prepareWindowProgram() {
    usePrivateRuntimeDir();
    useUtf8Diagnostics();
}

}  // namespace matfit
