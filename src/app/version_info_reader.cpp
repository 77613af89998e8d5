#include "app/version_info_reader.h"

#include <QCoreApplication>

#include "qt_support/qt_text.h"

namespace matfit {
namespace {

const QString kStringFileInfo = QStringLiteral("\\StringFileInfo\\");

QString translationHex(VersionData::Translation t) {
    return QString::asprintf("%04X%04X", unsigned{t.language}, unsigned{t.codePage});
}

}  // namespace

VersionBlock::VersionBlock(std::vector<Translation> translations, std::vector<StringTable> tables)
    : translations_(std::move(translations)), tables_(std::move(tables)) {}

std::optional<VersionData::Translation> VersionBlock::firstTranslation() const {
    if (translations_.empty()) return std::nullopt;
    return translations_.front();
}

std::optional<QString> VersionBlock::queryString(const QString& subBlock) const {
    // "\StringFileInfo\" + eight hex digits + "\" + key
    if (!subBlock.startsWith(kStringFileInfo, Qt::CaseInsensitive)) return std::nullopt;
    const QString rest = subBlock.mid(kStringFileInfo.size());
    if (rest.size() < 9 || rest[8] != QLatin1Char('\\')) return std::nullopt;
    const QString hex = rest.left(8);
    const QString key = rest.mid(9);
    for (const StringTable& table : tables_) {
        if (translationHex(table.id).compare(hex, Qt::CaseInsensitive) != 0) continue;
        for (const auto& [name, value] : table.values)
            if (name.compare(key, Qt::CaseInsensitive) == 0) return value;
    }
    return std::nullopt;
}

VersionInfoReader::VersionInfoReader(const QString& fileName, Loader loader)
    : fileName_(fileName), loader_(std::move(loader)) {
    load();
}

void VersionInfoReader::load() {
    const QString path = fileName_.isEmpty() ? QCoreApplication::applicationFilePath() : fileName_;
    std::unique_ptr<VersionData> data = loader_(path);
    if (!data) return;
    data_ = std::move(data);
    const std::optional<VersionData::Translation> translation = data_->firstTranslation();
    if (!translation) return;
    prefix_ = (kStringFileInfo + translationHex(*translation) + QLatin1Char('\\')).toStdString();

    const std::pair<const char*, QString*> keys[] = {
        {"CompanyName", &companyName_},         {"FileVersion", &fileVersion_},
        {"ProductName", &productName_},         {"FileDescription", &fileDescription_},
        {"InternalName", &internalName_},       {"LegalCopyright", &legalCopyright_},
        {"LegalTrademarks", &legalTrademarks_}, {"OriginalFilename", &originalFilename_},
        {"ProductVersion", &productVersion_},   {"Comments", &comments_},
        {"Author", &author_},
    };
    for (const auto& [key, value] : keys) {
        const QString found = queryValue(key);
        if (!found.isEmpty()) *value = found;
    }
}

QString VersionInfoReader::queryValue(std::string_view key) const {
    // Prefix and key together may take at most 99 bytes (in the path's narrow form); a
    // longer path finds nothing, even when the data holds the key.
    constexpr std::size_t kPathCapacity = 99;
    if (!data_ || prefix_.size() + key.size() > kPathCapacity) return {};
    const std::optional<QString> value = data_->queryString(fromAnsi(prefix_ + std::string(key)));
    return value.value_or(QString());
}

}  // namespace matfit
