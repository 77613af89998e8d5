#include "legacy/prediction_export.h"

#include <cmath>
#include <exception>
#include <filesystem>
#include <fstream>

#include "engine/number_text.h"

namespace matfit {
namespace {

// "样本编号,真实值,预测值,绝对残差" in GBK.
constexpr char kHeaderGbk[] =
    "\xD1\xF9\xB1\xBE\xB1\xE0\xBA\xC5,\xD5\xE6\xCA\xB5\xD6\xB5,\xD4\xA4\xB2\xE2\xD6\xB5,\xBE\xF8\xB6\xD4\xB2\xD0\xB2\xEE";
// Written as bytes, so every platform gets the CR LF line ends of the original text-mode file.
constexpr char kLineEnd[] = "\r\n";

void writeLines(std::ofstream& file, const std::vector<PredictionPair>& predictions) {
    file << kHeaderGbk << kLineEnd;
    for (std::size_t i = 0; i < predictions.size(); ++i) {
        const PredictionPair& pair = predictions[i];
        file << std::to_string(i + 1) << ',' << formatFixed(pair.trueValue, 6) << ','
             << formatFixed(pair.predictedValue, 6) << ','
             << formatFixed(std::fabs(pair.trueValue - pair.predictedValue), 8) << kLineEnd;
    }
}

}  // namespace

void exportPredictions(const std::vector<PredictionPair>& predictions, const std::string& folder,
                       const LegacyLog& log) {
    if (predictions.empty()) {
        log.write("无预测数据可导出！");
        return;
    }
    const std::filesystem::path path = (std::filesystem::path(folder) / u8"预测结果.csv").make_preferred();
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) {
        log.write("无法打开文件：" + pathText(path));
        return;
    }
    try {
        writeLines(file, predictions);
    } catch (const std::exception& error) {
        file.close();
        log.write(std::string("导出失败：") + error.what());
        log.write(std::string("导出CSV失败：") + error.what());
        return;
    }
    file.close();
    log.write("=== 数据导出完成 ===");
    log.write("CSV文件路径：" + pathText(path));
    log.write("导出数据行数：" + std::to_string(predictions.size()));
}

}  // namespace matfit
