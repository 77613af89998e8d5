// Telling the two kinds of model file apart, the rules every model read must meet, and
// reading a model file from disk.
#include "engine/files/model_file.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <new>
#include <unordered_set>

#include "engine/files/model_csv.h"
#include "engine/files/model_json.h"
#include "engine/platform/available_memory.h"
#include "engine/platform/regular_file.h"

namespace matfit {
namespace {

/// Larger files are refused unread. A model has one line per feature and, with the fold
/// models of its intervals, about 21 bytes per sample it was fitted on: this takes fits of
/// up to some 25 million samples.
constexpr std::uintmax_t kMaxModelFileBytes = std::uintmax_t{512} << 20;
/// The parsed JSON may take this many times the file's bytes (16 bytes a value, a value
/// every other byte at worst); a file needing more than the memory left is not read.
constexpr std::uintmax_t kParsedBytesPerFileByte = 4;

/// What makes `model` unfit for predicting; empty when nothing does. Prediction matches
/// data columns by name, so names must be there and differ.
std::optional<std::string> flawOf(const SavedModel& model) {
    if (model.features.empty()) return "模型文件中没有特征";
    if (!std::isfinite(model.intercept)) return "模型文件中截距不是有限数";
    std::unordered_set<std::string_view> names;
    for (std::size_t i = 0; i < model.features.size(); ++i) {
        const std::string& name = model.features[i];
        if (name.empty()) return "模型文件中第" + std::to_string(i + 1) + "个特征没有名称";
        if (!names.insert(name).second) return "模型文件中特征名重复：" + name;
        const auto featureFlaw = [&](const char* what) { return "模型文件中特征" + name + "的" + what; };
        if (!std::isfinite(model.coefficients[i])) return featureFlaw("系数不是有限数");
        if (!std::isfinite(model.featureMin[i])) return featureFlaw("最小值不是有限数");
        if (!std::isfinite(model.featureMax[i])) return featureFlaw("最大值不是有限数");
        if (model.featureMin[i] > model.featureMax[i]) return featureFlaw("最小值大于最大值");
    }
    return std::nullopt;
}

SavedModelRead parseUnchecked(std::string_view bytes, const GbkToUtf8& gbkToUtf8) {
    if (bytes.empty()) return {std::nullopt, "模型文件是空的"};
    SavedModelRead read = looksLikeJson(bytes) ? parseSavedModelJson(bytes) : parseModelFile(bytes, gbkToUtf8);
    if (read.model) {
        if (auto flaw = flawOf(*read.model)) return {std::nullopt, std::move(*flaw)};
    }
    return read;
}

SavedModelRead outOfMemory() { return {std::nullopt, "内存不足，无法读取模型文件"}; }

SavedModelRead readUnchecked(const std::string& path, const GbkToUtf8& gbkToUtf8) {
    const SavedModelRead cannotOpen{std::nullopt, "无法打开模型文件：" + path};
    // Only a regular file: opening a FIFO would wait for a writer, and a directory has
    // no bytes to read.
    const OpenedFile opened = openRegularFile(path);
    if (!opened.file) return cannotOpen;
    if (opened.size > kMaxModelFileBytes) return {std::nullopt, "模型文件过大（超过512 MiB）：" + path};
    if (const std::optional<std::size_t> available = availableMemory();
        available && opened.size * kParsedBytesPerFileByte > *available)
        return outOfMemory();
    // At most the size seen when opened, should the file grow meanwhile.
    std::string bytes(static_cast<std::size_t>(opened.size), '\0');
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), opened.file.get()));
    if (std::ferror(opened.file.get())) return cannotOpen;
    return parseUnchecked(bytes, gbkToUtf8);
}

}  // namespace

SavedModelRead parseSavedModel(std::string_view bytes, const GbkToUtf8& gbkToUtf8) {
    try {
        return parseUnchecked(bytes, gbkToUtf8);
    } catch (const std::bad_alloc&) {
        return outOfMemory();
    }
}

SavedModelRead readSavedModel(const std::string& path, const GbkToUtf8& gbkToUtf8) {
    try {
        return readUnchecked(path, gbkToUtf8);
    } catch (const std::bad_alloc&) {
        return outOfMemory();
    }
}

}  // namespace matfit
