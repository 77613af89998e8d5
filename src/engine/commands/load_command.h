#pragma once
// Loading a data file: header, rows, targets and per-column ranges into the workspace.
#include <cstddef>
#include <memory>
#include <string>

#include "engine/commands/command_result.h"
#include "engine/commands/workspace.h"
#include "engine/data/data_set.h"
#include "engine/step_progress.h"

namespace matfit {

struct LoadResult : CommandResult {
    std::size_t rows = 0;      ///< samples loaded; 0 when the load failed
    std::size_t features = 0;  ///< columns before the property
};

/// Loads the file at `path` (file-name encoding; its first line is the header). A file
/// saved as UTF-8 (see file_encoding.h) has its names converted to GBK through the
/// workspace's codec. On success the workspace holds the new data set and its log line
/// is "数据已成功加载到网格！共N行数据，M个特征", followed by "注意：" lines: that the file
/// was read as UTF-8, the names GBK cannot hold, the first row of another length and the
/// first value that is not finite, each with its file line. On failure (outcome
/// LoadFailed, log "加载失败" and a "原因：" line naming the kind of file) the workspace
/// stays exactly as it was: the data set, `featureRows`, `targetValues` and the fit.
/// Only a regular file loads (a device or a pipe is refused before it is opened), and a
/// header that names more columns than any row has numbers is refused. So is a first
/// data row with more numbers than the header has names (outcome RaggedRows, its "原因："
/// line giving its file line and both counts), as no column of a fit may lack a name. When the data
/// set needs more memory than the process can get (estimated after the first lines, or
/// an allocation failed) the outcome is OutOfMemory with the one line of
/// outOfMemoryLine; when `progress` (per mille of the file read, every few MB, and 1000
/// of 1000 once the data set is ready) returns false it is Cancelled with the line
/// "已取消加载，保留之前的数据". Both leave the workspace as it was too.
LoadResult loadDataFile(Workspace& workspace, const std::string& path, const StepProgress& progress = {});

/// loadDataFile in its two halves, for a front end that reads on another thread while
/// it keeps showing the data set loaded before: the file read and prepared, touching
/// no workspace...
struct PendingLoad : LoadResult {
    std::shared_ptr<const DataSet> data;  ///< when the outcome is Ok, the data set to take in
};
PendingLoad readForLoading(const std::string& path, const TextCodec& codec, const StepProgress& progress = {});
/// What a read stopped by its progress gives, whenever it stopped.
PendingLoad cancelledLoad();
/// ...and the read taken into the workspace, on the thread that owns it.
LoadResult commitLoad(Workspace& workspace, PendingLoad&& read);

/// What kind of file failed to load, in words a user can act on (the "原因：" line after
/// "加载失败"); empty for Loaded.
std::string whyNotLoaded(LoadStatus status);

/// The log line after a load: "数据已成功加载到网格！共N行数据，M个特征".
std::string loadedLogLine(std::size_t rows, std::size_t features);

}  // namespace matfit
