// Fuzzes the model file readers: a model that parseSavedModel returns must meet the
// rules it promises, and must come back the same through its JSON text.
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/files/model_file.h"
#include "engine/files/model_json.h"
#include "engine/files/saved_model.h"
#include "engine/model/cv_plus.h"

namespace {

using matfit::SavedModel;

/// Each byte as the character of the same number: any bytes give valid UTF-8, and
/// different bytes different text, so names keep their differences through the JSON.
std::string latin1ToUtf8(std::string_view bytes) {
    std::string text;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            text += c;
        } else {
            text += static_cast<char>(0xc0 | (byte >> 6));
            text += static_cast<char>(0x80 | (byte & 0x3f));
        }
    }
    return text;
}

void check(bool condition) {
    if (!condition) std::abort();
}

/// `b` is `a` read back from its JSON text: the same bits, or NaN for a number that is
/// not finite (written as null).
bool same(double a, double b) {
    return std::isfinite(a) ? std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b) : std::isnan(b);
}

bool same(const std::optional<double>& a, const std::optional<double>& b) {
    return a.has_value() == b.has_value() && (!a || same(*a, *b));
}

bool same(const std::vector<double>& a, const std::vector<double>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (!same(a[i], b[i])) return false;
    }
    return true;
}

void checkRules(const SavedModel& model) {
    const std::size_t n = model.features.size();
    check(n > 0 && model.coefficients.size() == n && model.featureMin.size() == n && model.featureMax.size() == n);
    check(std::isfinite(model.intercept));
    for (std::size_t i = 0; i < n; ++i) {
        check(!model.features[i].empty());
        check(std::isfinite(model.coefficients[i]) && std::isfinite(model.featureMin[i]) &&
              std::isfinite(model.featureMax[i]));
        check(model.featureMin[i] <= model.featureMax[i]);
        for (std::size_t j = 0; j < i; ++j) check(model.features[j] != model.features[i]);
    }
    check(model.folds.size() <= matfit::kMaxFoldModels);
    for (const matfit::FoldModel& fold : model.folds) {
        check(fold.coefficients.size() == n + 1 && !fold.absResiduals.empty());
        for (const double c : fold.coefficients) check(std::isfinite(c));
        for (std::size_t r = 0; r < fold.absResiduals.size(); ++r)
            check(std::isfinite(fold.absResiduals[r]) && fold.absResiduals[r] >= (r == 0 ? 0.0 : fold.absResiduals[r - 1]));
    }
    // The intervals of such folds at the smallest recipe: ordered, or NaN where a fold
    // prediction overflows.
    if (!model.folds.empty()) {
        const matfit::CvPlusIntervals intervals(model.folds, matfit::kDefaultIntervalLevel);
        const matfit::PredictionInterval interval = intervals.at(model.featureMin.data());
        check((std::isnan(interval.lower) && std::isnan(interval.upper)) || interval.lower <= interval.upper);
    }
}

void checkSame(const SavedModel& a, const SavedModel& b) {
    check(a.property == b.property && a.features == b.features && same(a.intercept, b.intercept));
    check(same(a.coefficients, b.coefficients) && same(a.featureMin, b.featureMin) && same(a.featureMax, b.featureMax));
    check(same(a.lambda, b.lambda) && same(a.r2, b.r2) && same(a.mse, b.mse) && same(a.rmse, b.rmse));
    check(same(a.cvR2, b.cvR2) && same(a.cvRmse, b.cvRmse) && same(a.lambdaOneSe, b.lambdaOneSe));
    check(a.startColumn == b.startColumn && a.excluded == b.excluded && a.dataFile == b.dataFile);
    check(a.rows == b.rows && a.programVersion == b.programVersion);
    check(a.folds.size() == b.folds.size());
    for (std::size_t f = 0; f < a.folds.size(); ++f) {
        check(same(a.folds[f].coefficients, b.folds[f].coefficients));
        check(same(a.folds[f].absResiduals, b.folds[f].absResiduals));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const matfit::SavedModelRead read = matfit::parseSavedModel(bytes, latin1ToUtf8);
    if (!read.model) {
        check(!read.error.empty());
        return 0;
    }
    check(read.error.empty());
    checkRules(*read.model);
    const matfit::SavedModelRead again = matfit::parseSavedModel(matfit::savedModelJson(*read.model), {});
    check(again.model.has_value());
    checkSame(*read.model, *again.model);
    return 0;
}
