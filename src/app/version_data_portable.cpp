// Where the system offers no version resources, the program's own executable answers
// with the block compiled into it, and any other file has no version information.
#include <QCoreApplication>
#include <QFileInfo>

#include "app/version_info_reader.h"

namespace matfit {

std::unique_ptr<VersionData> loadVersionData(const QString& path) {
    if (QFileInfo(path) != QFileInfo(QCoreApplication::applicationFilePath())) return nullptr;
    return programVersionBlock();
}

}  // namespace matfit
