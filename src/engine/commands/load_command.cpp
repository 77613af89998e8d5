#include "engine/commands/load_command.h"

#include "engine/commands/failure_detail.h"
#include "engine/data_flaws.h"

namespace matfit {

std::string whyNotLoaded(LoadStatus status) {
    switch (status) {
        case LoadStatus::Unreadable: return "文件无法打开";
        case LoadStatus::Empty: return "文件是空的";
        case LoadStatus::TooFewColumns: return "表头只有一列，至少要有一个特征列和最后的性质列";
        case LoadStatus::NoData: return "文件只有表头，没有一行以两个数字开头的数据";
        case LoadStatus::Loaded: break;
    }
    return {};
}

LoadResult loadDataFile(Workspace& workspace, const std::string& path) {
    const FailureDetail detail;
    LoadResult result;
    const LoadStatus status = workspace.model.readDataFile(path, workspace.featureRows, workspace.targetValues, true);
    if (status != LoadStatus::Loaded) {
        result.outcome = Outcome::LoadFailed;
        result.log = {"加载失败", "原因：" + whyNotLoaded(status)};
        result.reason = detail.reason("加载失败");
        return result;
    }
    result.rows = workspace.targetValues.size();
    result.features = workspace.model.feature_names.size();
    result.log = {loadedLogLine(result.rows, result.features)};
    // Loaded, but a fit would stumble over these: say where they are now.
    for (const auto& flaw : {firstRaggedRow(workspace.model), firstNonFiniteValue(workspace.model, 0)}) {
        if (flaw) result.log.push_back("注意：" + *flaw);
    }
    return result;
}

std::string loadedLogLine(std::size_t rows, std::size_t features) {
    return "数据已成功加载到网格！共" + std::to_string(rows) + "行数据，" + std::to_string(features) + "个特征";
}

}  // namespace matfit
