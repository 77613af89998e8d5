#pragma once
// A workspace for the command tests, as the window and matfit-cli hold one.
#include <memory>
#include <vector>

#include "engine/commands/workspace.h"

namespace matfit::test {

/// `raw` and `y` as a successful load leaves them, with every column named "x".
inline DataSet loadedSet(const Matrix& raw, std::vector<double> y) {
    DataSet set;
    set.status = LoadStatus::Loaded;
    set.rows = raw;
    set.targets = std::move(y);
    set.featureNames.resize(raw.empty() ? 0 : raw.front().size(), "x");
    return set;
}

struct HeldWorkspace {
    Workspace workspace;

    HeldWorkspace() = default;
    /// `set` loaded into the workspace, as a load commits it.
    explicit HeldWorkspace(DataSet set) {
        auto data = std::make_shared<const DataSet>(std::move(set));
        workspace.featureRows = std::shared_ptr<const Matrix>(data, &data->rows);
        workspace.targetValues = std::shared_ptr<const std::vector<double>>(data, &data->targets);
        workspace.data = std::move(data);
    }
    HeldWorkspace(const Matrix& raw, std::vector<double> y) : HeldWorkspace(loadedSet(raw, std::move(y))) {}

    const DataSet& data() const { return *workspace.data; }
    /// The last fit's model; only after a successful fit.
    const RidgeModel& model() const { return workspace.fit->model; }
    const RidgeFit& fit() const { return *workspace.fit; }
    const Matrix& featureRows() const { return workspace.rows(); }
    const std::vector<double>& targets() const { return workspace.targets(); }
    const std::vector<PredictionPair>& predictions() const { return workspace.pairs(); }
};

}  // namespace matfit::test
