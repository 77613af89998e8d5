#pragma once
// 替代效应: on compositions, what replacing one unit of a reference component by one
// unit of each other component does to the property, named for the front ends.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "engine/commands/workspace.h"
#include "engine/model/substitution.h"

namespace matfit {

struct SubstitutionRow {
    std::string component;  ///< the feature's name (UTF-8)
    double effect = 0.0;    ///< b_component − b_reference
    std::optional<PercentileInterval> interval;  ///< over the bootstrap's refits, when there are any
};

struct SubstitutionReport {
    std::vector<std::string> components;  ///< every fitted feature's name (UTF-8), in coefficient order
    std::size_t reference = 0;            ///< index of the reference in `components`
    std::size_t mainComponent = 0;        ///< index of the component with the largest mean: the default reference
    double total = 0.0;                   ///< what every sample's components add up to
    std::vector<SubstitutionRow> rows;    ///< every component but the reference, in coefficient order
};

/// The substitution effects of the workspace's fit against the 0-based feature
/// `reference` (the main component when empty or not a feature), with intervals from
/// `refits` (CoefficientIntervals::refits of a bootstrap of this fit; may be empty).
/// Empty when there is no fit of the workspace's rows or the fit found that the rows'
/// features do not add up to one total (Workspace::fitFeatureSum).
std::optional<SubstitutionReport> substitutionReport(const Workspace& workspace, std::optional<std::size_t> reference,
                                                   const std::vector<std::vector<double>>& refits);

}  // namespace matfit
