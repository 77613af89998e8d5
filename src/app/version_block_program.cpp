// The program's own version information as a block in memory, with the values of its
// Windows version resource.
#include "app/version_info_reader.h"
#include "matfit_version.h"
#include "version_strings.h"

namespace matfit {

std::unique_ptr<VersionData> programVersionBlock() {
    const VersionData::Translation id{MATFIT_LANGUAGE, MATFIT_CODE_PAGE};
    const auto utf8 = [](const char* text) { return QString::fromUtf8(text); };
    std::vector<std::pair<QString, QString>> values = {
        {QStringLiteral("CompanyName"), utf8(MATFIT_COMPANY_NAME)},
        {QStringLiteral("FileDescription"), utf8(MATFIT_FILE_DESCRIPTION)},
        {QStringLiteral("FileVersion"), utf8(MATFIT_VERSION)},
        {QStringLiteral("InternalName"), utf8(MATFIT_INTERNAL_NAME)},
        {QStringLiteral("LegalCopyright"), utf8(MATFIT_LEGAL_COPYRIGHT)},
        {QStringLiteral("LegalTrademarks"), utf8(MATFIT_LEGAL_TRADEMARKS)},
        {QStringLiteral("OriginalFilename"), utf8(MATFIT_ORIGINAL_FILENAME)},
        {QStringLiteral("ProductName"), utf8(MATFIT_PRODUCT_NAME)},
        {QStringLiteral("ProductVersion"), utf8(MATFIT_VERSION)},
        {QStringLiteral("Comments"), utf8(MATFIT_COMMENTS)},
    };
    return std::make_unique<VersionBlock>(std::vector<VersionData::Translation>{id},
                                          std::vector<VersionBlock::StringTable>{{id, std::move(values)}});
}

}  // namespace matfit
