#pragma once
// The data the commands work on, held as the window holds its members.
#include <vector>

#include "engine/commands/workspace.h"

namespace matfit::test {

struct HeldWorkspace {
    RidgeReg model;
    Matrix featureRows;
    std::vector<double> targets;
    std::vector<PredictionPair> predictions;
    Workspace workspace{model, featureRows, targets, predictions};

    HeldWorkspace() = default;
    /// Loaded rows as a successful load leaves them, with every column named "x".
    HeldWorkspace(const Matrix& raw, std::vector<double> y) : featureRows(raw), targets(std::move(y)) {
        model.X_data = raw;
        model.feature_names.resize(raw.front().size(), "x");
    }
    HeldWorkspace(const HeldWorkspace&) = delete;
    HeldWorkspace& operator=(const HeldWorkspace&) = delete;
};

}  // namespace matfit::test
