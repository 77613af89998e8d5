#include "cli/text_codec.h"

#include "app/ansi_text.h"

#include <QFile>
#include <QString>

namespace matfit::cli {

std::string gbkToUtf8(std::string_view gbk) { return fromAnsi(gbk).toStdString(); }

std::string pathToUtf8(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)).toStdString(); }

std::string utf8ToPath(std::string_view utf8) {
    return QFile::encodeName(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()))).toStdString();
}

}  // namespace matfit::cli
