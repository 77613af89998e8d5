#pragma once
// Reading a saved model for prediction, whichever of the two formats the file has.
#include <string>
#include <string_view>

#include "engine/files/saved_model.h"

namespace matfit {

/// Reads a JSON model file or a model file (told apart by their content, not by their
/// names). A model read has features with names that are non-empty and differ, and a
/// finite intercept, coefficients and ranges with min ≤ max; anything else gives no
/// model and one line (UTF-8) saying what is wrong. Never throws on bad content.
/// A path that is missing, unreadable or not a regular file (a directory, a FIFO) gives
/// "无法打开模型文件：<path>"; a file over 512 MiB, or one whose parsing
/// would take more memory than is left, is refused unread.
SavedModelRead readSavedModel(const std::string& path, const GbkToUtf8& gbkToUtf8);
/// The same from the file's bytes.
SavedModelRead parseSavedModel(std::string_view bytes, const GbkToUtf8& gbkToUtf8);

}  // namespace matfit
