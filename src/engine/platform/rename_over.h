#pragma once
// Renames a file over an existing one in a single step.
#include <string>

namespace matfit {

/// Moves `from` to `to`, replacing `to` if it exists; false when that fails.
bool renameOver(const std::string& from, const std::string& to);

}  // namespace matfit
