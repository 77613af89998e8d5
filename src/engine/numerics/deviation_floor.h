#pragma once

namespace matfit {

/// A column (or the targets) whose deviation is below this counts as constant: its
/// deviation is taken as 1.0, so the column standardises to zeros instead of being
/// divided by almost nothing. Values spanning less than this are constant too.
inline constexpr double kDeviationFloor = 1e-8;

}  // namespace matfit
