#include "app/window_settings.h"

#include <QSettings>
#include <QVariant>

#include <algorithm>
#include <memory>
#include <utility>

namespace matfit {
namespace {

const char* const kPaneSizesKey = "window/paneSizes";

QString& settingsPath() {
    static QString path;
    return path;
}

std::unique_ptr<QSettings> openSettings() {
    if (!settingsPath().isEmpty()) return std::make_unique<QSettings>(settingsPath(), QSettings::IniFormat);
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("matfit"),
                                       QStringLiteral("matfit"));
}

}  // namespace

std::optional<QList<int>> savedPaneSizes(qsizetype count) {
    const QVariantList stored = openSettings()->value(QLatin1String(kPaneSizesKey)).toList();
    if (stored.size() != count) return std::nullopt;
    QList<int> sizes;
    for (const QVariant& value : stored) {
        bool number = false;
        const int size = value.toInt(&number);
        if (!number || size <= 0) return std::nullopt;
        sizes << size;
    }
    return sizes;
}

void savePaneSizes(const QList<int>& sizes) {
    QVariantList stored;
    for (const int size : sizes) stored << size;
    openSettings()->setValue(QLatin1String(kPaneSizesKey), stored);
}

QString setWindowSettingsPath(QString path) { return std::exchange(settingsPath(), std::move(path)); }

}  // namespace matfit
