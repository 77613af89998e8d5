#pragma once
// "系数区间": how well the data determine each coefficient of the last fit, from
// bootstrap refits, with the log lines the user sees.
#include <cstdint>

#include "engine/model/bootstrap.h"
#include "engine/commands/command_result.h"
#include "engine/commands/workspace.h"

namespace matfit {

inline constexpr std::uint64_t kBootstrapSeed = 20261216;  // fixed so a run can be repeated
/// Fewer resamples give no spread to take percentiles of.
inline constexpr int kMinBootstrapReplicates = 2;
/// More resamples than this change the 2.5 % and 97.5 % percentiles no more than the
/// data do, and would take hours on a large data set.
inline constexpr int kMaxBootstrapReplicates = 100000;

struct BootstrapResult : CommandResult {
    CoefficientIntervals intervals;
};

/// Refits the last successful fit (workspace.featureRows / targetValues at the fit's λ)
/// on `replicates` resamples drawn with kBootstrapSeed. Takes a copy of the workspace,
/// so it runs on any thread and changes nothing.
/// - no fit whose coefficients match the rows, or replicates outside kMinBootstrapReplicates …
///   kMaxBootstrapReplicates: FitFailed with the reason, nothing logged;
/// - the refits' coefficients and the resamples would take more memory than the process
///   can get: OutOfMemory before any refit, with the bytes needed;
/// - progress returned false: Cancelled, logging and giving "已取消自助法";
/// - no refit succeeded: FitFailed, logging the reason;
/// - otherwise "系数95%区间（自助法，N次重抽样）：" (N the refits that succeeded), then
///   "截距：[lo, hi]" and "<feature name>：[lo, hi]" per fitted feature in coefficient order.
/// What a bootstrap stopped by its progress gives, whenever it stopped.
BootstrapResult cancelledBootstrap();

BootstrapResult bootstrapCoefficients(Workspace workspace, int replicates, const BootstrapProgress& progress = {});

}  // namespace matfit
