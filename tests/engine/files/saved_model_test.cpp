// The model files read back: the JSON file to the bit, the model file as a real fit
// exports it, and damaged files refused with one line saying why.
#include <bit>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <random>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/commands/fit_command.h"
#include "engine/commands/load_command.h"
#include "engine/files/model_csv.h"
#include "engine/files/model_file.h"
#include "engine/files/model_json.h"
#include "engine/files/saved_model.h"
#include "engine/text/gbk_text.h"
#include "support/diag_capture.h"
#include "support/gbk_text.h"
#include "support/scratch_folder.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace matfit {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

SavedModel smallModel() {
    SavedModel model;
    model.property = "密度";
    model.features = {"SiO2", "氧化钠"};
    model.intercept = 2.5;
    model.coefficients = {0.1 + 0.2, -0.0};
    model.featureMin = {60, 10};
    model.featureMax = {75, 15.25};
    model.lambda = 1e-300;
    model.r2 = 0.95;
    model.mse = 5e-324;
    model.rmse = 123456789.123456789;
    model.cvR2 = -1.0 / 3.0;
    model.cvRmse = std::numeric_limits<double>::max();
    model.lambdaOneSe = 0.02;
    model.startColumn = 2;
    model.excluded = {"Al2O3"};
    model.dataFile = "glass.csv";
    model.rows = 12;
    model.programVersion = "1.2.2026.527";
    return model;
}

std::uint64_t bits(double value) { return std::bit_cast<std::uint64_t>(value); }

std::vector<std::uint64_t> bits(const std::vector<double>& values) {
    std::vector<std::uint64_t> out;
    for (const double value : values) out.push_back(bits(value));
    return out;
}

std::optional<std::uint64_t> bits(const std::optional<double>& value) {
    return value ? std::optional(bits(*value)) : std::nullopt;
}

/// Every field equal, numbers to the bit (so -0.0 differs from 0.0 and NaN equals NaN).
void expectIdentical(const SavedModel& read, const SavedModel& written) {
    EXPECT_EQ(read.property, written.property);
    EXPECT_EQ(read.features, written.features);
    EXPECT_EQ(bits(read.intercept), bits(written.intercept));
    EXPECT_EQ(bits(read.coefficients), bits(written.coefficients));
    EXPECT_EQ(bits(read.featureMin), bits(written.featureMin));
    EXPECT_EQ(bits(read.featureMax), bits(written.featureMax));
    EXPECT_EQ(bits(read.lambda), bits(written.lambda));
    EXPECT_EQ(bits(read.r2), bits(written.r2));
    EXPECT_EQ(bits(read.mse), bits(written.mse));
    EXPECT_EQ(bits(read.rmse), bits(written.rmse));
    EXPECT_EQ(bits(read.cvR2), bits(written.cvR2));
    EXPECT_EQ(bits(read.cvRmse), bits(written.cvRmse));
    EXPECT_EQ(bits(read.lambdaOneSe), bits(written.lambdaOneSe));
    EXPECT_EQ(read.startColumn, written.startColumn);
    EXPECT_EQ(read.excluded, written.excluded);
    EXPECT_EQ(read.excludedRows, written.excludedRows);
    EXPECT_EQ(read.dataFile, written.dataFile);
    EXPECT_EQ(read.rows, written.rows);
    EXPECT_EQ(read.programVersion, written.programVersion);
    ASSERT_EQ(read.folds.size(), written.folds.size());
    for (std::size_t f = 0; f < read.folds.size(); ++f) {
        EXPECT_EQ(bits(read.folds[f].coefficients), bits(written.folds[f].coefficients));
        EXPECT_EQ(bits(read.folds[f].absResiduals), bits(written.folds[f].absResiduals));
    }
}

SavedModel roundTrip(const SavedModel& model) {
    const SavedModelRead read = parseSavedModel(savedModelJson(model), {});
    EXPECT_EQ(read.error, "");
    return read.model.value_or(SavedModel{});
}

/// `text` with its one `from` replaced by `to`.
std::string replaced(std::string text, std::string_view from, std::string_view to) {
    const std::size_t at = text.find(from);
    if (at == std::string::npos || text.find(from, at + 1) != std::string::npos) {
        ADD_FAILURE() << "not found once: " << from;
        return text;
    }
    return text.replace(at, from.size(), to);
}

TEST(SavedModelJson, WritesEveryFieldInFileOrder) {
    SavedModel model = smallModel();
    model.coefficients = {0.5, -0.0};
    model.mse = kNaN;
    model.cvRmse.reset();
    model.lambdaOneSe.reset();
    EXPECT_EQ(savedModelJson(model), R"({
  "format": "matfit-model",
  "format_version": 2,
  "program_version": "1.2.2026.527",
  "property": "密度",
  "data_file": "glass.csv",
  "rows": 12,
  "start_col": 2,
  "excluded": [
    "Al2O3"
  ],
  "features": [
    {
      "name": "SiO2",
      "coef": 0.5,
      "min": 60.0,
      "max": 75.0
    },
    {
      "name": "氧化钠",
      "coef": -0.0,
      "min": 10.0,
      "max": 15.25
    }
  ],
  "intercept": 2.5,
  "lambda": 1e-300,
  "r2": 0.95,
  "mse": null,
  "rmse": 123456789.12345679,
  "cv_r2": -0.3333333333333333,
  "cv_rmse": null,
  "lambda_1se": null,
  "folds": []
}
)");
}

TEST(SavedModelJson, ReadsBackEveryFieldToTheBit) {
    const SavedModel full = smallModel();
    expectIdentical(roundTrip(full), full);

    // A byte order mark and CR LF line ends, as an editor may save the file, change nothing.
    std::string edited = "\xef\xbb\xbf";
    for (const char c : savedModelJson(full)) edited += c == '\n' ? std::string("\r\n") : std::string(1, c);
    const SavedModelRead read = parseSavedModel(edited, {});
    ASSERT_TRUE(read.model) << read.error;
    expectIdentical(*read.model, full);

    // Empty optional fields are written as null and read back empty; a metric that is
    // not finite as null and back as NaN.
    SavedModel sparse = smallModel();
    sparse.cvR2.reset();
    sparse.cvRmse.reset();
    sparse.lambdaOneSe.reset();
    sparse.startColumn.reset();
    sparse.rows.reset();
    sparse.excluded.clear();
    sparse.dataFile.clear();
    sparse.programVersion.clear();
    sparse.r2 = kNaN;
    sparse.rmse = std::numeric_limits<double>::infinity();
    SavedModel expected = sparse;
    expected.rmse = kNaN;
    expectIdentical(roundTrip(sparse), expected);
}

TEST(SavedModelJson, NamesTheRowsAFitLeftOutOnlyWhenItLeftOutAny) {
    SavedModel model = smallModel();
    EXPECT_EQ(savedModelJson(model).find("excluded_rows"), std::string::npos) << "a file as before";
    model.excludedRows = {1, 5, 6};
    EXPECT_NE(savedModelJson(model).find("\"excluded_rows\": [\n    1,\n    5,\n    6\n  ]"), std::string::npos);
    expectIdentical(roundTrip(model), model);
    std::string damaged = savedModelJson(model);
    damaged.replace(damaged.find("    5,"), 6, "    0,");
    const SavedModelRead read = parseSavedModel(damaged, {});
    EXPECT_FALSE(read.model);
    EXPECT_NE(read.error.find("excluded_rows"), std::string::npos) << read.error;
}

TEST(SavedModelJson, RandomDoublesReadBackToTheBit) {
    std::mt19937_64 random(20260527);
    SavedModel model = smallModel();
    model.features.clear();
    model.coefficients.clear();
    model.featureMin.clear();
    model.featureMax.clear();
    while (model.features.size() < 5000) {
        const double value = std::bit_cast<double>(random());
        if (!std::isfinite(value)) continue;
        model.features.push_back("x" + std::to_string(model.features.size()));
        model.coefficients.push_back(value);
        model.featureMin.push_back(-std::abs(value));
        model.featureMax.push_back(std::abs(value));
    }
    expectIdentical(roundTrip(model), model);
}

/// smallModel with two fold models, as a fit of version 2 keeps them.
SavedModel modelWithFolds() {
    SavedModel model = smallModel();
    model.folds = {{{1.0 / 3.0, 0.25, -1e-17}, {0.0, 0.1, 0.1, 2.75}}, {{-4.0, 1e-310, 7.0}, {2e-300, 3.0}}};
    return model;
}

TEST(SavedModelJson, KeepsTheFoldModelsToTheBitAndAnOlderFileHasNone) {
    const SavedModel model = modelWithFolds();
    const std::string json = savedModelJson(model);
    expectIdentical(roundTrip(model), model);
    // One fold a line, its lists without spaces: what a residual costs is its digits and a comma.
    EXPECT_TRUE(json.ends_with(",\n  \"folds\": [\n"
                               "    {\"intercept\":0.3333333333333333,\"coef\":[0.25,-1e-17],\"abs_residuals\":[0.0,0.1,0.1,2.75]},\n"
                               "    {\"intercept\":-4.0,\"coef\":[1e-310,7.0],\"abs_residuals\":[2e-300,3.0]}\n"
                               "  ]\n}\n"))
        << json;

    // A version 1 file, written before the fold models were kept, still reads: without them.
    std::string older = replaced(savedModelJson(smallModel()), "\"format_version\": 2", "\"format_version\": 1");
    older = replaced(older, ",\n  \"folds\": []", "");
    const SavedModelRead read = parseSavedModel(older, {});
    ASSERT_TRUE(read.model) << read.error;
    EXPECT_TRUE(read.model->folds.empty());
}

TEST(SavedModelJson, WritesEveryFoldAsTheJsonWriterWouldAtAnySize) {
    // Residual lists around the pieces their text is made in, with numbers whose
    // shortest text takes every form the writer has (exponents, "x.0", null).
    const double kTricky[] = {0.0,    -0.0,      0.1,   1.0 / 3.0, 100.0,   1e-7,   123456789012345680000.0,
                              1e21,   5e-324,    1e300, -2.5e-300, 1e16,    9.5e15, std::numeric_limits<double>::max(),
                              kNaN,   std::numeric_limits<double>::infinity()};
    SavedModel model = smallModel();
    for (const std::size_t count : {std::size_t{0}, std::size_t{1}, std::size_t{2048}, std::size_t{2049}, std::size_t{10000}}) {
        FoldModel fold{{0.5, 1.0 / 7.0, -3.0}, {}};
        for (std::size_t i = 0; i < count; ++i)
            fold.absResiduals.push_back(i % 3 == 0 ? kTricky[i / 3 % std::size(kTricky)] : static_cast<double>(i) / 9.0);
        model.folds.push_back(std::move(fold));
    }
    const std::string json = savedModelJson(model);
    constexpr std::string_view kFolds = "\"folds\": [\n";
    const std::size_t start = json.find(kFolds) + kFolds.size();
    std::string expected;
    for (const FoldModel& fold : model.folds) {
        const auto number = [](double v) { return std::isfinite(v) ? nlohmann::ordered_json(v) : nlohmann::ordered_json(); };
        nlohmann::ordered_json slopes = nlohmann::ordered_json::array();
        for (std::size_t j = 1; j < fold.coefficients.size(); ++j) slopes.push_back(number(fold.coefficients[j]));
        nlohmann::ordered_json residuals = nlohmann::ordered_json::array();
        for (const double r : fold.absResiduals) residuals.push_back(number(r));
        const nlohmann::ordered_json line = {
            {"intercept", number(fold.coefficients[0])}, {"coef", slopes}, {"abs_residuals", residuals}};
        expected += (expected.empty() ? "    " : ",\n    ") + line.dump();
    }
    EXPECT_EQ(json.substr(start), expected + "\n  ]\n}\n");
}

TEST(SavedModelJson, RefusesDamagedFoldModels) {
    const std::string json = savedModelJson(modelWithFolds());
    std::string manyFolds = "[";
    for (std::size_t f = 0; f <= kMaxFoldModels; ++f)
        manyFolds += std::string(f == 0 ? "" : ",") + R"({"intercept": 0, "coef": [0, 0], "abs_residuals": [1]})";
    manyFolds += "]";
    const std::string folds = json.substr(json.find("\"folds\": ") + 9);
    const std::string beforeFolds = json.substr(0, json.find("\"folds\": ") + 9);
    struct Case {
        const char* name;
        std::string bytes;
        std::string error;
    };
    const Case cases[] = {
        {"folds not an array", beforeFolds + "{}\n}\n", "模型文件中folds不是数组"},
        {"fold not an object", beforeFolds + "[1]\n}\n", "模型文件中folds的第1项不是对象"},
        {"too many folds", beforeFolds + manyFolds + "\n}\n", "模型文件中folds超过64个"},
        {"no intercept", replaced(json, "\"intercept\":-4.0,", ""), "模型文件缺少folds的第2项的intercept"},
        {"intercept null", replaced(json, "\"intercept\":-4.0", "\"intercept\":null"),
         "模型文件中folds的第2项的intercept不是有限数"},
        {"a slope short", replaced(json, "1e-310,", ""), "模型文件中folds的第2项的coef个数与特征数不同"},
        {"a slope a string", replaced(json, "1e-310", "\"x\""), "模型文件中folds的第2项的coef不是数值"},
        {"residuals empty", replaced(json, "[2e-300,3.0]", "[]"),
         "模型文件中folds的第2项的abs_residuals是空的"},
        {"residuals out of order", replaced(json, "2.75", "0.05"),
         "模型文件中folds的第1项的abs_residuals不是从0起从小到大排列的"},
        {"a negative residual", replaced(json, "2e-300", "-2e-300"),
         "模型文件中folds的第2项的abs_residuals不是从0起从小到大排列的"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SavedModelRead read = parseSavedModel(c.bytes, {});
        EXPECT_EQ(read.error, c.error);
        EXPECT_FALSE(read.model);
    }
}

TEST(SavedModelJson, KeepsTheDomainToTheBitAndRefusesADamagedOne) {
    SavedModel model = smallModel();
    model.domain = ApplicabilityDomain{{62.5, 1.0 / 3.0}, {4.25, 1e-3}, {0.5, -1e-17, -1e-17, 7.0}, 0.1425, 100.0, 0.02};
    const std::string json = savedModelJson(model);
    const SavedModelRead read = parseSavedModel(json, {});
    ASSERT_TRUE(read.model && read.model->domain) << read.error;
    const ApplicabilityDomain& domain = *read.model->domain;
    EXPECT_EQ(domain.mean, model.domain->mean);
    EXPECT_EQ(domain.deviation, model.domain->deviation);
    EXPECT_EQ(domain.inverse, model.domain->inverse);
    EXPECT_EQ(domain.maxLeverage, model.domain->maxLeverage);
    EXPECT_EQ(domain.featureTotal, model.domain->featureTotal);
    EXPECT_EQ(domain.totalSpread, model.domain->totalSpread);
    EXPECT_FALSE(parseSavedModel(savedModelJson(smallModel()), {}).model->domain) << "a model without one writes none";

    struct Case {
        const char* name;
        std::string bytes;
        std::string error;
    };
    const Case cases[] = {
        {"inverse long", replaced(json, "\"inverse\": [", "\"inverse\": [1e300,"), "模型文件中domain的inverse的个数不对"},
        {"mean missing", replaced(json, "\"mean\"", "\"average\""), "模型文件缺少domain的mean"},
        {"deviation zero", replaced(json, "0.001", "0.0"), "模型文件中domain的deviation不是正数"},
        {"leverage null", replaced(json, "\"max_leverage\": 0.1425", "\"max_leverage\": null"),
         "模型文件中domain的max_leverage不是有限数"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SavedModelRead damaged = parseSavedModel(c.bytes, {});
        EXPECT_EQ(damaged.error, c.error);
        EXPECT_FALSE(damaged.model);
    }
}

/// Rows of a GBK data file: a sample number, then SiO2, Al2O3, 氧化钠 and the density,
/// which depends on the oxides with a little noise.
std::string gbkDataFile() {
    std::string text = test::toGbk("编号,SiO2,Al2O3,氧化钠,密度\r\n");
    for (int i = 0; i < 15; ++i) {
        const double si = 60 + i;
        const double al = (i * 7) % 5;
        const double na = 10 + (i * 3) % 4;
        const double density = 2.4 + 0.01 * si - 0.003 * al - 0.02 * na + 0.001 * ((i * 5) % 3);
        text += std::to_string(i + 1) + "," + std::to_string(si) + "," + std::to_string(al) + "," + std::to_string(na) +
                "," + std::to_string(density) + "\r\n";
    }
    return text;
}

TEST(SavedModelJson, WritesTheDomainsInverseAsThePrettyPrinterWouldAtAnySize) {
    // 2 features; 130: 16 900 numbers, more than one piece of the inverse's text; 400:
    // 160 000, more than one batch of pieces, which a file is written with part by part.
    test::ScratchFolder dir;
    for (const std::size_t p : {std::size_t{2}, std::size_t{130}, std::size_t{400}}) {
        SCOPED_TRACE(p);
        SavedModel model = smallModel();
        std::vector<double> inverse(p * p);
        for (std::size_t i = 0; i < inverse.size(); ++i)
            inverse[i] = i % 3 == 0 ? 1e-05 * static_cast<double>(i) : i % 3 == 1 ? -3.0 : 1.0 / static_cast<double>(i);
        model.domain = ApplicabilityDomain{std::vector<double>(p, 62.5), std::vector<double>(p, 4.25), inverse, 0.1425,
                                           std::nullopt, 0.0};
        const std::string json = savedModelJson(model);
        std::string pretty = nlohmann::ordered_json::parse(json).dump(2);
        pretty.push_back('\n');
        EXPECT_EQ(pretty, json);
        SavedModelJsonParts parts(model);
        OutputText file;
        ASSERT_TRUE(file.writeTo(dir.file("model.json"), [&](OutputText& next) { return parts.addNext(next); }));
        EXPECT_EQ(test::readFile(dir.file("model.json")), json);
    }
}

TEST(ModelFile, ReadsBackWhatARealFitExported) {
    test::DiagCapture diag;
    test::ScratchFolder dir;
    Workspace workspace;
    ASSERT_TRUE(loadDataFile(workspace, dir.write("glass.csv", gbkDataFile())).ok());
    // From the second column, leaving out Al2O3 (file column 2).
    ASSERT_TRUE(fitInPlace(workspace, 2, {2}).ok());
    ASSERT_TRUE(workspace.data && workspace.fit);
    const DataSet& data = *workspace.data;
    const RidgeModel& fit = workspace.fit->model;
    const std::string path = dir.file("glass.csv_模型.csv");
    ASSERT_TRUE(exportModel(path, data, workspace.columns, fit));

    // The file holds six decimals: each number within half a unit of the last one.
    constexpr double kRounding = 5.0000001e-7;
    const auto expectFitModel = [&](const SavedModelRead& read) {
        ASSERT_TRUE(read.model) << read.error;
        const SavedModel& model = *read.model;
        EXPECT_EQ(model.property, "密度");
        EXPECT_EQ(model.features, (std::vector<std::string>{"SiO2", "氧化钠"}));
        EXPECT_NEAR(model.intercept, fit.coef[0], kRounding);
        const std::size_t columns[] = {1, 3};
        for (std::size_t i = 0; i < 2; ++i) {
            EXPECT_NEAR(model.coefficients[i], fit.coef[i + 1], kRounding);
            EXPECT_NEAR(model.featureMin[i], data.columnMin[columns[i]], kRounding);
            EXPECT_NEAR(model.featureMax[i], data.columnMax[columns[i]], kRounding);
        }
        EXPECT_NEAR(model.lambda, fit.lambda, kRounding);
        EXPECT_NEAR(model.mse, fit.mse, kRounding);
        EXPECT_NEAR(model.rmse, fit.rmse, kRounding);
        EXPECT_NEAR(model.r2, fit.r2, kRounding);
        // What a model file does not hold stays empty.
        EXPECT_FALSE(model.cvR2 || model.cvRmse || model.lambdaOneSe || model.startColumn || model.rows);
        EXPECT_TRUE(model.excluded.empty() && model.dataFile.empty() && model.programVersion.empty());
    };
    expectFitModel(readSavedModel(path, test::fromGbk));

    // The same with LF line ends, and with an empty line after the last.
    std::string lf = test::readFile(path);
    std::erase(lf, '\r');
    expectFitModel(parseSavedModel(lf, test::fromGbk));
    expectFitModel(parseSavedModel(test::readFile(path) + "\r\n", test::fromGbk));

    // Without a converter the names stay GBK.
    EXPECT_EQ(readSavedModel(path, {}).model.value_or(SavedModel{}).features.back(), test::toGbk("氧化钠"));
}

/// A model file as exportModel writes it, with two features.
std::string smallModelFile() {
    return std::string(gbk::kModelHeader) + "density\r\n" + std::string(gbk::kModelIntercept) + "2.500000" +
           std::string(gbk::kModelInterceptTail) + "\r\n" +
           "1,SiO2,-0.125000,60.000000,75.000000\r\n"
           "2,Na2O,-0.375000,10.000000,15.250000\r\n" +
           std::string(gbk::kModelMetricsHeader) + "\r\n" + std::string(gbk::kModelLambda) + "0.200001\r\n" +
           std::string(gbk::kModelMseName) + "0.500000" + std::string(gbk::kModelMse) + "\r\n" +
           std::string(gbk::kModelRmseName) + "0.707107" + std::string(gbk::kModelRmse) + "\r\n" +
           std::string(gbk::kModelR2Name) + "0.950000" + std::string(gbk::kModelR2) + "\r\n";
}

TEST(SavedModel, AModelFilesRangeAllowsForItsRoundingAndTheJsonOneIsExact) {
    // SiO2's range is written 60.000000 … 75.000000: a value within half a unit of the
    // sixth decimal may have been inside the range the fit saw.
    std::string csv = smallModelFile();
    csv.replace(csv.find("75.000000"), 9, "7.5e1");  // edited by hand: its last digit stands for units
    const SavedModelRead fromCsv = parseSavedModel(smallModelFile(), {});
    const SavedModelRead edited = parseSavedModel(csv, {});
    ASSERT_TRUE(fromCsv.model && edited.model);
    EXPECT_EQ(fromCsv.model->rangeRounding, (std::vector<double>{5e-7, 5e-7}));
    EXPECT_DOUBLE_EQ(edited.model->rangeRounding[0], 0.5);
    const SavedModel json = parseSavedModel(savedModelJson(*fromCsv.model), {}).model.value();
    EXPECT_TRUE(json.rangeRounding.empty());
    struct Case {
        double value;
        bool outsideCsv;
        bool outsideJson;
    };
    const Case cases[] = {
        {60.0, false, false},        {75.0, false, false},       {75.0000004, false, true},
        {59.9999996, false, true},   {75.0000006, true, true},   {59.9999994, true, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(outsideFittedRange(*fromCsv.model, 0, c.value), c.outsideCsv) << c.value;
        EXPECT_EQ(outsideFittedRange(json, 0, c.value), c.outsideJson) << c.value;
    }
    EXPECT_FALSE(outsideFittedRange(*edited.model, 0, 75.4));
    EXPECT_TRUE(outsideFittedRange(*edited.model, 0, 75.6));
}

TEST(SavedModel, DamagedContentGivesItsErrorAndNoModel) {
    const std::string json = savedModelJson(smallModel());
    const std::string csv = smallModelFile();
    ASSERT_TRUE(parseSavedModel(csv, {}).model);
    const std::string csvUpToMetrics = csv.substr(0, csv.find(gbk::kModelMetricsHeader));
    const std::string csvUpToMse = csv.substr(0, csv.find(gbk::kModelMseName));
    struct Case {
        const char* name;
        std::string bytes;
        std::string error;
    };
    const Case cases[] = {
        {"empty", "", "模型文件是空的"},
        {"binary garbage", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), "不是matfit模型文件"},
        {"another JSON object", R"({"format": "other", "features": []})", "不是matfit模型文件"},
        {"a JSON array", "[1, 2]", "不是matfit模型文件"},
        {"JSON cut in line 5", json.substr(0, json.find("\"property\"")), "模型文件第5行无法读取（不是有效的JSON）"},
        {"later version", replaced(json, "\"format_version\": 2", "\"format_version\": 3"),
         "模型文件版本过新（版本3，本程序只能读取版本2及以前的）"},
        {"version not an integer", replaced(json, "\"format_version\": 2", "\"format_version\": 1.0"),
         "模型文件中format_version不是大于等于1的整数"},
        {"no features", replaced(json, "\"features\"", "\"feature\""), "模型文件缺少features"},
        {"no feature",
         json.substr(0, json.find("\"features\"")) + "\"features\": [],\n" + json.substr(json.find("\"intercept\"")),
         "模型文件中没有特征"},
        {"feature without a minimum", replaced(json, "\"min\": 60.0,", ""), "模型文件缺少第1个特征的min"},
        {"coefficient null", replaced(json, "\"coef\": 0.30000000000000004", "\"coef\": null"),
         "模型文件中特征SiO2的系数不是有限数"},
        {"coefficient a string", replaced(json, "\"coef\": 0.30000000000000004", "\"coef\": \"0.3\""),
         "模型文件中第1个特征的coef不是数值"},
        {"intercept null", replaced(json, "\"intercept\": 2.5", "\"intercept\": null"), "模型文件中截距不是有限数"},
        {"number beyond a double", replaced(json, "\"min\": 60.0", "\"min\": 1e400"), "模型文件中有数值不是有限数"},
        {"duplicate names", replaced(json, "\"氧化钠\"", "\"SiO2\""), "模型文件中特征名重复：SiO2"},
        {"empty name", replaced(json, "\"氧化钠\"", "\"\""), "模型文件中第2个特征没有名称"},
        {"min above max", replaced(json, "\"max\": 15.25", "\"max\": 9.5"), "模型文件中特征氧化钠的最小值大于最大值"},
        {"negative rows", replaced(json, "\"rows\": 12", "\"rows\": -1"), "模型文件中rows不是大于等于0的整数"},
        {"start column beyond int32", replaced(json, "\"start_col\": 2", "\"start_col\": 2147483648"),
         "模型文件中start_col超出范围"},
        {"CSV bad number on line 3", replaced(csv, "-0.125000", "-0.12x000"), "模型文件第3行无法读取"},
        {"CSV feature numbered wrong", replaced(csv, "2,Na2O", "3,Na2O"), "模型文件第4行无法读取"},
        {"CSV coefficient nan", replaced(csv, "-0.375000", "nan"), "模型文件中特征Na2O的系数不是有限数"},
        {"CSV duplicate names", replaced(csv, "2,Na2O", "2,SiO2"), "模型文件中特征名重复：SiO2"},
        {"CSV cut before the metrics", csvUpToMetrics, "模型文件缺少模型指标"},
        {"CSV cut after λ", csvUpToMse, "模型文件缺少MSE"},
        {"CSV only the header line", csv.substr(0, csv.find('\n') + 1), "模型文件缺少截距"},
        {"CSV text after the metrics", csv + "\r\nmore\r\n", "模型文件第11行无法读取"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SavedModelRead read = parseSavedModel(c.bytes, {});
        EXPECT_EQ(read.error, c.error);
        EXPECT_FALSE(read.model);
    }
}

TEST(ReadSavedModel, RefusesPathsThatAreNotReadableFiles) {
    test::ScratchFolder dir;
    const std::string missing = dir.file("missing.json");
    EXPECT_EQ(readSavedModel(missing, {}).error, "无法打开模型文件：" + missing);
    EXPECT_EQ(readSavedModel(dir.path(), {}).error, "无法打开模型文件：" + dir.path());
#ifndef _WIN32
    // A FIFO without a writer: opening it would wait for ever.
    const std::string fifo = dir.file("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(readSavedModel(fifo, {}).error, "无法打开模型文件：" + fifo);
#endif
    // Refused by its size alone: the sparse file is never read.
    const std::string huge = dir.write("huge.json", "");
    std::filesystem::resize_file(huge, (std::uintmax_t{512} << 20) + 1);
    const SavedModelRead read = readSavedModel(huge, {});
    EXPECT_EQ(read.error, "模型文件过大（超过512 MiB）：" + huge);
    EXPECT_FALSE(read.model);
}

}  // namespace
}  // namespace matfit
