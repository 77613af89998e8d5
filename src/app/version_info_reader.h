#pragma once
// Reads the standard string values of a program's version information: the first
// translation entry (language, code page) picks the string table, and each value is
// looked up under "\StringFileInfo\<language><code page>\<key>". On Windows the data is
// the file's version resource; elsewhere the program carries the same values compiled in.
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace matfit {

/// The version information of one file, as the system hands it out.
class VersionData {
public:
    struct Translation {
        std::uint16_t language = 0;
        std::uint16_t codePage = 0;
    };

    virtual ~VersionData() = default;
    /// The first entry of "\VarFileInfo\Translation"; empty when there is none.
    virtual std::optional<Translation> firstTranslation() const = 0;
    /// The string stored under a path such as "\StringFileInfo\080403A8\Comments";
    /// empty when the path names no value.
    virtual std::optional<QString> queryString(const QString& subBlock) const = 0;
};

/// Version information held in memory: translation entries and string tables.
/// Paths are matched without regard to letter case, as the system does.
class VersionBlock : public VersionData {
public:
    struct StringTable {
        Translation id;
        std::vector<std::pair<QString, QString>> values;  ///< key, value
    };

    VersionBlock(std::vector<Translation> translations, std::vector<StringTable> tables);
    std::optional<Translation> firstTranslation() const override;
    std::optional<QString> queryString(const QString& subBlock) const override;

private:
    std::vector<Translation> translations_;
    std::vector<StringTable> tables_;
};

/// The version information compiled into this program (the values of its Windows
/// version resource).
std::unique_ptr<VersionData> programVersionBlock();

/// The version information of the file at `path`; empty when it has none. On Windows
/// the file's version resource; elsewhere the compiled-in block for this program's own
/// executable and nothing for any other file.
std::unique_ptr<VersionData> loadVersionData(const QString& path);

class VersionInfoReader {
public:
    using Loader = std::function<std::unique_ptr<VersionData>(const QString& path)>;

    /// Reads `fileName`, or this program's executable when it is empty. `loader`
    /// fetches the raw data (tests hand in their own blocks).
    explicit VersionInfoReader(const QString& fileName = {}, Loader loader = loadVersionData);

    /// Fills the values from the file. Without version information or without a
    /// translation entry the values keep their current contents.
    void load();

    /// The value of `key` in the current translation; empty when there is none or when
    /// the path to it would be longer than 99 bytes.
    QString queryValue(std::string_view key) const;

    const QString& companyName() const { return companyName_; }
    const QString& fileVersion() const { return fileVersion_; }
    const QString& productName() const { return productName_; }
    const QString& fileDescription() const { return fileDescription_; }
    const QString& internalName() const { return internalName_; }
    const QString& legalCopyright() const { return legalCopyright_; }
    const QString& legalTrademarks() const { return legalTrademarks_; }
    const QString& originalFilename() const { return originalFilename_; }
    const QString& productVersion() const { return productVersion_; }
    const QString& comments() const { return comments_; }
    const QString& author() const { return author_; }

private:
    QString fileName_;
    Loader loader_;
    std::unique_ptr<VersionData> data_;
    std::string prefix_;  ///< "\StringFileInfo\llllcccc\" of the first translation
    QString companyName_, fileVersion_, productName_, fileDescription_, internalName_, legalCopyright_,
        legalTrademarks_, originalFilename_, productVersion_, comments_, author_;
};

}  // namespace matfit
