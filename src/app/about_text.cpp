#include "app/about_text.h"

#include "app/version_info_reader.h"

namespace matfit {

QString aboutText(const VersionInfoReader& version) {
    const QString lineEnd = QStringLiteral("\r\n");
    return version.comments() + lineEnd + QStringLiteral("（%1专用）").arg(version.productName()) + lineEnd +
           QStringLiteral("版本:%1").arg(version.productVersion()) + lineEnd +
           QStringLiteral("联系：matfit 开发组 <matfit@example.org>") + lineEnd + QStringLiteral("制作：matfit 开发组") +
           lineEnd + QStringLiteral("材料数据建模工具");
}

}  // namespace matfit
