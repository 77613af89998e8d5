#pragma once
// How long work reports how far it is, and how the user stops it.
#include <functional>

namespace matfit {

/// Called with the steps done and their count (from the calling thread); returning
/// false stops the work at the next step.
using StepProgress = std::function<bool(int done, int total)>;

}  // namespace matfit
