#include "engine/commands/load_command.h"

#include "engine/commands/failure_detail.h"

namespace matfit {

LoadResult loadDataFile(Workspace& workspace, const std::string& path) {
    const FailureDetail detail;
    LoadResult result;
    if (!workspace.model.loadCsv(path, workspace.featureRows, workspace.targetValues, true)) {
        result.outcome = Outcome::LoadFailed;
        result.log = {"加载失败"};
        result.reason = detail.reason("加载失败");
        return result;
    }
    result.rows = workspace.targetValues.size();
    result.features = workspace.model.feature_names.size();
    result.log = {loadedLogLine(result.rows, result.features)};
    return result;
}

std::string loadedLogLine(std::size_t rows, std::size_t features) {
    return "数据已成功加载到网格！共" + std::to_string(rows) + "行数据，" + std::to_string(features) + "个特征";
}

}  // namespace matfit
