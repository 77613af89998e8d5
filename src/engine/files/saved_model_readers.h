#pragma once
// The two readers behind parseSavedModel. Each gives the model as its file states it;
// parseSavedModel then checks it against the rules every model must meet.
#include <string_view>

#include "engine/files/saved_model.h"

namespace matfit {

/// The error of content that is neither kind of model file.
inline constexpr std::string_view kNotAModelFile = "不是matfit模型文件";

/// True when `bytes` start with '{' after a UTF-8 byte order mark and white space: JSON
/// text, which a model file (CSV) never is.
bool looksLikeJson(std::string_view bytes);

/// Reads the JSON model file. A required number that is null (how a number that is not
/// finite is written) reads as NaN.
SavedModelRead parseSavedModelJson(std::string_view bytes);

/// Reads the model file (CSV) that RidgeReg::exportModel writes; its names go through
/// `gbkToUtf8`, or stay as they are when that is empty.
SavedModelRead parseModelFile(std::string_view bytes, const GbkToUtf8& gbkToUtf8);

}  // namespace matfit
