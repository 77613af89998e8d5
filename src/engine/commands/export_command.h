#pragma once
// Writing a fit's output files: "导出模型" writes the model and the residual file;
// matfit-cli adds the chart images through the same command, so every file gets the
// same naming, the same log lines and the same failure reporting.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/commands/command_result.h"
#include "engine/files/output_text.h"
#include "engine/commands/output_files.h"
#include "engine/commands/workspace.h"
#include "engine/files/saved_model.h"

namespace matfit {

enum class WriteStatus { Written, Failed, NothingToDraw };

/// Writes one file at the given path (file-name encoding).
using FileWriter = std::function<WriteStatus(const std::string& path)>;

struct OutputJob {
    OutputKind kind;
    FileWriter write;
    /// The file may be written on another thread than the caller's, beside the other
    /// jobs' files: its writer reads only what it was given (no widgets, no shared state).
    bool anyThread = false;
};

struct WrittenFile {
    OutputKind kind;
    OutputPath path;
    WriteStatus status;
};

struct ExportResult : CommandResult {
    std::vector<WrittenFile> files;  ///< one per job, in order

    /// Adds a later run's files and lines; a failure outweighs nothing to draw, which
    /// outweighs success, and the first reason of the heaviest outcome stays.
    void append(ExportResult later);
};

/// Runs every job, each whatever became of the ones before (the jobs that may run on any
/// thread side by side, each on its own, their diagnostic lines said in the jobs' order
/// as if run in turn), and logs one line per file:
/// "<saved line><path>", "<failed line><path>", or for a chart with nothing to show
/// "<what>未保存（无可绘制的数据）:<path>". The outcome is WriteFailed when any file
/// failed, else NothingToDraw when any had nothing to show, else Ok; the reason names
/// the first file that failed (or had nothing to show) and why.
/// Every file is first written whole to a temporary beside its target; only then are
/// they renamed into place, one after another, under the lock of outputLockPath, so two
/// runs on the same outputs never leave a mix of both. The model file and its JSON
/// (writtenTogether) replace their old files together or not at all: when one of them
/// failed, the other is withheld and counts as failed, with a "注意：" line after the
/// files' lines saying why. Any other file is put in place whatever became of the rest.
ExportResult writeOutputFiles(const OutputPlace& place, const std::vector<OutputJob>& jobs, const TextCodec& codec);

/// writeOutputFiles of one file of `kind` that holds `text`.
ExportResult writeOutputText(const OutputPlace& place, OutputKind kind, const OutputText& text, const TextCodec& codec);

/// Passes what `written` wrote and said on to a command's own result `into` (which
/// keeps `files`): its lines after those already logged, its outcome and reason.
template <class Result>
void passOn(ExportResult written, Result& into) {
    into.log.insert(into.log.end(), written.log.begin(), written.log.end());
    into.outcome = written.outcome;
    into.reason = std::move(written.reason);
    into.files = std::move(written.files);
}

/// The model file and the residual file of the workspace's last fit, then
/// `fullPrecision` (that fit for predicting new recipes) as JSON when there is one. The
/// jobs read the workspace's data and fit, which must outlive them.
std::vector<OutputJob> modelFileJobs(const Workspace& workspace, std::optional<SavedModel> fullPrecision);

}  // namespace matfit
