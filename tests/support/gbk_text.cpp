#include "support/gbk_text.h"

#include <QByteArray>
#include <QStringDecoder>
#include <QStringEncoder>

namespace matfit::test {

std::string toGbk(const QString& text) {
    const QByteArray bytes = QStringEncoder("GBK").encode(text);
    return bytes.toStdString();
}

std::string toGbk(std::string_view utf8) {
    return toGbk(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
}

std::string fromGbk(std::string_view gbk) {
    QStringDecoder decoder("GBK");
    const QString text = decoder.decode(QByteArrayView(gbk.data(), static_cast<qsizetype>(gbk.size())));
    return text.toStdString();
}

}  // namespace matfit::test
