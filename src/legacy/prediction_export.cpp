#include "legacy/prediction_export.h"

#include <cmath>
#include <exception>
#include <filesystem>

#include "engine/files/file_replace.h"
#include "engine/text/number_text.h"

namespace matfit {
namespace {

// "样本编号,真实值,预测值,绝对残差" in GBK.
constexpr char kHeaderGbk[] =
    "\xD1\xF9\xB1\xBE\xB1\xE0\xBA\xC5,\xD5\xE6\xCA\xB5\xD6\xB5,\xD4\xA4\xB2\xE2\xD6\xB5,\xBE\xF8\xB6\xD4\xB2\xD0\xB2\xEE";
// The file ends its lines with CR LF on every platform; written as bytes, no text mode adds or drops any.
constexpr char kLineEnd[] = "\r\n";

std::string fileText(const std::vector<PredictionPair>& predictions) {
    std::string text = std::string(kHeaderGbk) + kLineEnd;
    for (std::size_t i = 0; i < predictions.size(); ++i) {
        const PredictionPair& pair = predictions[i];
        text += std::to_string(i + 1) + ',' + formatFixed(pair.trueValue, 6) + ',' +
                formatFixed(pair.predictedValue, 6) + ',' +
                formatFixed(std::fabs(pair.trueValue - pair.predictedValue), 8) + kLineEnd;
    }
    return text;
}

void logFailure(const LegacyLog& log, const std::string& reason) {
    log.write("导出失败：" + reason);
    log.write("导出CSV失败：" + reason);
}

}  // namespace

void exportPredictions(const std::vector<PredictionPair>& predictions, const std::string& folder,
                       const LegacyLog& log) {
    if (predictions.empty()) {
        log.write("无预测数据可导出！");
        return;
    }
    const std::filesystem::path path = (std::filesystem::path(folder) / u8"预测结果.csv").make_preferred();
    // The whole text is built first and replaces the file in one step, so neither a
    // failure while building it nor a failing disk costs the previous run's file.
    std::string target;
    std::string text;
    try {
        target = path.string();  // the narrow form can fail where the name has no ANSI form
        text = fileText(predictions);
    } catch (const std::exception& error) {
        logFailure(log, error.what());
        return;
    }
    switch (replaceFile(target, text)) {
        case ReplaceResult::Written:
            break;
        case ReplaceResult::CannotOpen:
            log.write("无法打开文件：" + pathText(path));
            return;
        case ReplaceResult::WriteFailed:
            logFailure(log, "写入文件失败：" + pathText(path));
            return;
    }
    log.write("=== 数据导出完成 ===");
    log.write("CSV文件路径：" + pathText(path));
    log.write("导出数据行数：" + std::to_string(predictions.size()));
}

}  // namespace matfit
