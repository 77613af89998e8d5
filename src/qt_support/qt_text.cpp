#include "qt_support/qt_text.h"

#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>

namespace matfit {

QString fromAnsi(std::string_view bytes) {
    QStringDecoder decoder("GBK");
    QString text = decoder.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    // A character cut off at the end would wait for its missing byte and vanish. A line
    // end cannot complete it, so it shows as U+FFFD; the line end itself is dropped again.
    QString rest = decoder.decode(QByteArrayView("\n", 1));
    rest.chop(1);
    return text + rest;
}

GbkText toAnsi(std::string_view utf8) {
    QStringEncoder encoder("GBK");
    const QByteArray bytes = encoder.encode(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
    // Qt writes "?" for a character that GBK has no form for, and says so.
    return {bytes.toStdString(), !encoder.hasError()};
}

const TextCodec& qtTextCodec() {
    static const TextCodec codec{
        [](std::string_view gbk) { return fromAnsi(gbk).toStdString(); },
        [](std::string_view path) {
            return QFile::decodeName(QByteArray(path.data(), static_cast<qsizetype>(path.size()))).toStdString();
        },
        [](std::string_view utf8) {
            return QFile::encodeName(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()))).toStdString();
        },
        [](std::string_view utf8) { return toAnsi(utf8); },
    };
    return codec;
}

}  // namespace matfit
