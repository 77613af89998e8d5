#include "app/ansi_text.h"

#include <QStringDecoder>

namespace matfit {

QString fromAnsi(std::string_view bytes) {
    QStringDecoder decoder("GBK");
    return decoder.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

}  // namespace matfit
