#include "engine/commands/workspace.h"

namespace matfit {
namespace {

template <class T>
const T& orEmpty(const std::shared_ptr<const T>& held) {
    static const T kEmpty;
    return held ? *held : kEmpty;
}

/// `data` as described by its header and column ranges, without a sample.
std::shared_ptr<const DataSet> withoutSamples(const std::shared_ptr<const DataSet>& data) {
    if (!data) return nullptr;
    auto described = std::make_shared<DataSet>();
    described->status = data->status;
    described->featureNames = data->featureNames;
    described->propertyName = data->propertyName;
    described->widestRow = data->widestRow;
    described->encoding = data->encoding;
    described->hadBom = data->hadBom;
    described->unencodableNames = data->unencodableNames;
    described->columnMin = data->columnMin;
    described->columnMax = data->columnMax;
    return described;
}

}  // namespace

Workspace withoutSampleValues(Workspace workspace) {
    workspace.data = withoutSamples(workspace.data);
    workspace.keptData = withoutSamples(workspace.keptData);
    workspace.featureRows = nullptr;
    workspace.targetValues = nullptr;
    workspace.fitData = {};
    return workspace;
}

const Matrix& Workspace::rows() const { return orEmpty(featureRows); }

const std::vector<double>& Workspace::targets() const { return orEmpty(targetValues); }

const std::vector<PredictionPair>& Workspace::pairs() const { return orEmpty(predictions); }

const DataSet& Workspace::fitDataSet() const { return keptData ? *keptData : orEmpty(data); }

}  // namespace matfit
