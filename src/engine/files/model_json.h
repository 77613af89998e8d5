#pragma once
// The full-precision JSON model file (DATA.csv_模型.json): its writer and its reader.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/files/output_text.h"
#include "engine/files/saved_model.h"

namespace matfit {

/// The JSON text of `model`, pretty-printed: each number as the shortest text that reads
/// back to the same double (at most 17 significant digits); a number that is not finite
/// as null. Names that are not UTF-8 get U+FFFD.
std::string savedModelJson(const SavedModel& model);

/// savedModelJson's text a part at a time, for writing it without holding it whole: the
/// inverse of a wide model's domain is millions of numbers, made into text a batch at a
/// time. `model` must outlive it.
class SavedModelJsonParts {
public:
    explicit SavedModelJsonParts(const SavedModel& model);
    /// Adds the next part to `out`; false when that was the last.
    bool addNext(OutputText& out);

private:
    std::string head_;  ///< up to where the inverse goes, or the whole text without one
    std::string tail_;  ///< after the inverse
    const std::vector<double>* inverse_ = nullptr;
    std::size_t nextNumber_ = 0;       ///< the first of the inverse's numbers still to add
    std::vector<std::string> pieces_;  ///< a batch of numbers as text, its memory reused
};

/// Roughly the memory SavedModelJsonParts takes at its peak: the JSON tree of its numbers
/// outside the fold models, the stack nlohmann's json frees that tree with, and the text
/// but for the inverse's, of which it holds a batch.
std::size_t savedModelJsonBytes(const SavedModel& model);

/// True when `bytes` start with '{' after a UTF-8 byte order mark and white space: JSON
/// text, which a model file (CSV) never is.
bool looksLikeJson(std::string_view bytes);

/// Reads the JSON model file as it states the model (parseSavedModel then checks it). A
/// required number that is null (how a number that is not finite is written) reads as NaN.
SavedModelRead parseSavedModelJson(std::string_view bytes);

}  // namespace matfit
