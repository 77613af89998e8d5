#pragma once
// The last fit as the full-precision model file keeps it, and as the predict command
// uses it when the user predicts with the current fit.
#include <optional>
#include <string>

#include "engine/commands/fit_command.h"
#include "engine/commands/workspace.h"
#include "engine/files/saved_model.h"

namespace matfit {

/// The workspace's last fit, with `fit`'s cross-validation figures, made from the data
/// file at `dataPath` (file-name encoding); empty when the coefficients do not match the
/// workspace's columns (no fit, or a start column changed since).
std::optional<SavedModel> fittedModel(const Workspace& workspace, const FitResult& fit, const std::string& dataPath);

}  // namespace matfit
