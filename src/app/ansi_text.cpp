#include "app/ansi_text.h"

#include <QStringDecoder>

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

}  // namespace matfit
