// The Windows version-information functions over the file's version resource.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "app/version_info_reader.h"

namespace matfit {
namespace {

class WindowsVersionData : public VersionData {
public:
    explicit WindowsVersionData(std::vector<unsigned char> block) : block_(std::move(block)) {}

    std::optional<Translation> firstTranslation() const override {
        void* entry = nullptr;
        UINT length = 0;
        if (!VerQueryValueW(block_.data(), L"\\VarFileInfo\\Translation", &entry, &length) || length < 4)
            return std::nullopt;
        const auto* words = static_cast<const WORD*>(entry);
        return Translation{words[0], words[1]};
    }

    std::optional<QString> queryString(const QString& subBlock) const override {
        void* text = nullptr;
        UINT length = 0;
        const std::wstring path = subBlock.toStdWString();
        if (!VerQueryValueW(block_.data(), path.c_str(), &text, &length) || !text) return std::nullopt;
        return QString::fromWCharArray(static_cast<const wchar_t*>(text));
    }

private:
    std::vector<unsigned char> block_;
};

}  // namespace

std::unique_ptr<VersionData> loadVersionData(const QString& path) {
    const std::wstring file = path.toStdWString();
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(file.c_str(), &ignored);
    if (size == 0) return nullptr;
    std::vector<unsigned char> block(size);
    if (!GetFileVersionInfoW(file.c_str(), 0, size, block.data())) return nullptr;
    return std::make_unique<WindowsVersionData>(std::move(block));
}

}  // namespace matfit
