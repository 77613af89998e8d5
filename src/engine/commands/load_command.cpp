#include "engine/commands/load_command.h"

#include <new>
#include <string_view>

#include "engine/commands/failure_detail.h"
#include "engine/commands/feature_columns.h"
#include "engine/commands/out_of_memory.h"
#include "engine/data/data_flaws.h"
#include "engine/data/data_set.h"
#include "engine/text/diagnostics.h"

namespace matfit {
namespace {

/// What the out-of-memory line says was being done.
constexpr std::string_view kLoading = "加载数据文件";

}  // namespace

std::string whyNotLoaded(LoadStatus status) {
    switch (status) {
        case LoadStatus::Unreadable: return "文件无法打开";
        case LoadStatus::Empty: return "文件是空的";
        case LoadStatus::TooFewColumns: return "表头只有一列，至少要有一个特征列和最后的性质列";
        case LoadStatus::NoData: return "文件只有表头，没有一行以两个数字开头的数据";
        case LoadStatus::NotAFile: return "这不是普通文件（而是设备、管道或文件夹），只能加载保存在磁盘上的数据文件";
        case LoadStatus::NotText:
            return "表头含有空字节（NUL），不是GBK文本；UTF-16（Unicode）编码的文件请另存为GBK（ANSI）或UTF-8编码的CSV";
        case LoadStatus::RowTooLong: return "有一行的数值比表头的列数多出一倍以上，可能缺少换行，或不是数据文件";
        case LoadStatus::HeaderWiderThanData:
            return "表头的列数多于任何一行数据的数值个数：最后一列必须是性质的数值，文字列（如备注）请删去";
        case LoadStatus::OutOfMemory: return "内存不足，无法读入这个文件";
        case LoadStatus::Cancelled: return "已取消";
        case LoadStatus::Loaded: break;
    }
    return {};
}

PendingLoad readForLoading(const std::string& path, const TextCodec& codec, const StepProgress& progress) {
    // Read when memory runs out: by then the first look at the file may have sized the
    // data set. What was read is freed before the failure is reported.
    std::size_t bytesNeeded = 0;
    return reportingOutOfMemory<PendingLoad>(kLoading, bytesNeeded, [&] {
        const FailureDetail detail;
        PendingLoad read;
        DataSet set = readDataSet(path, DataFileReading{true, progress, &bytesNeeded, codec.utf8ToFileText});
        if (set.status == LoadStatus::Cancelled) return cancelledLoad();
        if (set.status == LoadStatus::OutOfMemory) return outOfMemory<PendingLoad>(kLoading, bytesNeeded);
        // A trailing text column (a remark) would otherwise be taken for the property.
        if (set.status == LoadStatus::Loaded && set.widestRow < set.headerColumns()) {
            diagErr() << "[错误] CSV表头有" << set.headerColumns() << "列，而数据行最多只有" << set.widestRow
                      << "个数值：" << path;
            set.status = LoadStatus::HeaderWiderThanData;
        }
        // More values than names: the fit would take the extra ones for features that the
        // model file cannot name. The first row sets the columns a fit takes; a later row of
        // another length is only noted here, as the fit refuses it with its place.
        if (set.status == LoadStatus::Loaded && set.rows.front().size() >= set.featureNames.size() + 1) {
            const std::string counts = sampleLineText(set, 0) + "有" + std::to_string(set.rows.front().size() + 1) +
                                       "个数值，而表头只有" + std::to_string(set.headerColumns()) + "列";
            diagErr() << "[错误] CSV" << counts << "：" << path;
            read.outcome = Outcome::RaggedRows;
            read.log = {"加载失败", "原因：" + counts + "，多出的数值没有列名：请在表头补上列名，或删去多余的数值"};
            read.reason = detail.reason("加载失败");
            return read;
        }
        if (set.status != LoadStatus::Loaded) {
            read.outcome = Outcome::LoadFailed;
            read.log = {"加载失败", "原因：" + whyNotLoaded(set.status)};
            read.reason = detail.reason("加载失败");
            return read;
        }
        read.rows = set.rows.size();
        read.features = set.featureNames.size();
        read.log = {loadedLogLine(read.rows, read.features)};
        if (set.encoding == FileEncoding::Utf8) read.log.push_back(utf8NoteLine());
        if (!set.unencodableNames.empty()) read.log.push_back(unencodableNamesLine(joinedNames(set.unencodableNames)));
        read.data = prepareDataSet(std::move(set));
        // A stop asked for while the last of the file was read or prepared still counts.
        if (progress && !progress(kReadingSteps, kReadingSteps)) return cancelledLoad();
        return read;
    });
}

PendingLoad cancelledLoad() {
    PendingLoad stopped;
    stopped.outcome = Outcome::Cancelled;
    stopped.reason = "已取消加载，保留之前的数据";
    stopped.log = {stopped.reason};
    return stopped;
}

LoadResult commitLoad(Workspace& workspace, PendingLoad&& read) {
    std::shared_ptr<const DataSet> data = std::move(read.data);
    LoadResult result = std::move(read);
    // A load that failed, for whatever reason, leaves the data and the fit loaded before.
    if (!result.ok()) return result;
    // The rows and targets are the data set's own, shared rather than copied.
    workspace.featureRows = std::shared_ptr<const Matrix>(data, &data->rows);
    workspace.targetValues = std::shared_ptr<const std::vector<double>>(data, &data->targets);
    workspace.data = std::move(data);
    workspace.excludedRows.clear();
    workspace.keptData = nullptr;
    // Loaded, but a fit would stumble over these: say where they are now. The load has
    // succeeded, so a note without the memory for its text is left out.
    try {
        const DataSet& loaded = *workspace.data;
        for (const auto& flaw : {firstRaggedRow(loaded),
                                 loaded.allValuesFinite ? std::nullopt : firstNonFiniteValue(loaded)}) {
            if (flaw) result.log.push_back("注意：" + *flaw);
        }
    } catch (const std::bad_alloc&) {
    }
    return result;
}

LoadResult loadDataFile(Workspace& workspace, const std::string& path, const StepProgress& progress) {
    return commitLoad(workspace, readForLoading(path, workspace.codec, progress));
}

std::string loadedLogLine(std::size_t rows, std::size_t features) {
    return "数据已成功加载到网格！共" + std::to_string(rows) + "行数据，" + std::to_string(features) + "个特征";
}

}  // namespace matfit
