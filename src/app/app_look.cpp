#include "app/app_look.h"

#include <QStringList>

static void registerMatfitQrc() { Q_INIT_RESOURCE(matfit); }  // must name the resource outside any namespace

namespace matfit {

QFont windowFont() {
    QFont font;
    font.setFamilies({QStringLiteral("Segoe UI"), QStringLiteral("Microsoft YaHei UI"),
                      QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC")});
    font.setPointSize(9);
    return font;
}

void registerResources() { registerMatfitQrc(); }

}  // namespace matfit
