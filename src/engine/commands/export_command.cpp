#include "engine/commands/export_command.h"

#include <algorithm>
#include <future>
#include <system_error>
#include <new>
#include <optional>

#include "engine/commands/out_of_memory.h"

#include "engine/commands/failure_detail.h"
#include "engine/files/model_csv.h"
#include "engine/files/model_json.h"
#include "engine/files/output_text.h"
#include "engine/files/residual_csv.h"
#include "engine/platform/available_memory.h"
#include "engine/platform/output_lock.h"

namespace matfit {
namespace {

constexpr std::string_view kNothingToDrawLine = "未保存（无可绘制的数据）:";

WriteStatus writtenOrFailed(bool written) { return written ? WriteStatus::Written : WriteStatus::Failed; }

int weight(Outcome outcome) {
    switch (outcome) {
        case Outcome::Ok: return 0;
        case Outcome::NothingToDraw: return 1;
        default: return 2;
    }
}

/// Takes `outcome` and `reason` when the outcome weighs more than the current one.
void escalate(ExportResult& result, Outcome outcome, const std::string& reason) {
    if (weight(outcome) <= weight(result.outcome)) return;
    result.outcome = outcome;
    result.reason = reason;
}

}  // namespace

void ExportResult::append(ExportResult later) {
    escalate(*this, later.outcome, later.reason);
    log.insert(log.end(), later.log.begin(), later.log.end());
    files.insert(files.end(), later.files.begin(), later.files.end());
}

namespace {

/// One job's file, written to its temporary and waiting to be put in place.
struct PendingFile {
    OutputKind kind;
    OutputPath path;
    WriteStatus status;
    std::string reason;  ///< why it failed
    StagedReplacements staged;
};

/// Writes every job's file to its temporary; none is in place yet. The jobs that may run
/// on any thread are written side by side, each on a thread of its own, keeping their
/// diagnostic lines; each job's lines are then said, and its failure's reason taken from
/// them, in the jobs' order, as writing the files one after another would have it.
std::vector<PendingFile> writeTemporaries(const OutputPlace& place, const std::vector<OutputJob>& jobs,
                                          const TextCodec& codec) {
    std::vector<PendingFile> files;
    files.reserve(jobs.size());
    for (const OutputJob& job : jobs) files.push_back(PendingFile{job.kind, outputPath(place, job.kind, codec), {}, {}, {}});
    const auto write = [&](std::size_t i) {
        return files[i].staged.capture([&] { return jobs[i].write(files[i].path.native); });
    };
    std::vector<DiagLines> lines(jobs.size());
    std::vector<std::future<WriteStatus>> beside(jobs.size());
    for (std::size_t i = 0; i < jobs.size() && jobs.size() > 1; ++i) {
        if (!jobs[i].anyThread) continue;
        try {
            beside[i] = std::async(std::launch::async, [&, i] {
                const KeptDiagLines keep(lines[i]);
                return write(i);
            });
        } catch (const std::system_error&) {
            // No thread to spare: the file is written in turn below.
        }
    }
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        PendingFile& file = files[i];
        const FailureDetail detail;
        if (beside[i].valid()) {
            beside[i].wait();
            sayDiagLines(lines[i]);
            file.status = beside[i].get();
        } else {
            file.status = write(i);
        }
        if (file.status == WriteStatus::Failed)
            file.reason = detail.reason(std::string(outputNames(file.kind).failedLine) + file.path.shown);
    }
    return files;
}

/// Puts the written files in place, in order, under the outputs' lock, so that the files
/// a concurrent run leaves are never mixed with these. A file written together with one
/// that failed is withheld (its old file stays, and a "注意：" line in `notes` says why),
/// so that the model file and its JSON always describe the same fit.
void putInPlace(const OutputPlace& place, std::vector<PendingFile>& files, std::vector<std::string>& notes) {
    const OutputLock lock(outputLockPath(place));
    for (PendingFile& file : files) {
        if (file.status != WriteStatus::Written) continue;
        const OutputNames& names = outputNames(file.kind);
        const auto failedPartner = std::find_if(files.begin(), files.end(), [&](const PendingFile& other) {
            return other.status == WriteStatus::Failed && writtenTogether(file.kind, other.kind);
        });
        std::string why;
        if (failedPartner != files.end()) {
            file.staged.discard();
            const std::string_view partner = outputNames(failedPartner->kind).what;
            why = std::string(names.what) + "文件未替换：它与" + std::string(partner) + "描述同一个模型，须一同保存，而" +
                  std::string(partner) + "未能保存；原有的文件（如有）保持不变";
            notes.push_back("注意：" + why);
        } else if (!file.staged.commit()) {
            why = "无法用新文件替换原来的文件";
        } else {
            continue;
        }
        file.status = WriteStatus::Failed;
        file.reason = std::string(names.failedLine) + file.path.shown + "：" + why;
    }
}

ExportResult writeEachOutputFile(const OutputPlace& place, const std::vector<OutputJob>& jobs, const TextCodec& codec) {
    std::vector<PendingFile> files = writeTemporaries(place, jobs, codec);
    std::vector<std::string> notes;
    putInPlace(place, files, notes);
    ExportResult result;
    for (const PendingFile& file : files) {
        const OutputNames& names = outputNames(file.kind);
        result.files.push_back({file.kind, file.path, file.status});
        switch (file.status) {
            case WriteStatus::Written:
                result.log.push_back(std::string(names.savedLine) + file.path.shown);
                break;
            case WriteStatus::Failed:
                result.log.push_back(std::string(names.failedLine) + file.path.shown);
                escalate(result, Outcome::WriteFailed, file.reason);
                break;
            case WriteStatus::NothingToDraw:
                result.log.push_back(std::string(names.what) + std::string(kNothingToDrawLine) + file.path.shown);
                escalate(result, Outcome::NothingToDraw, result.log.back());
                break;
        }
    }
    result.log.insert(result.log.end(), notes.begin(), notes.end());
    return result;
}

}  // namespace

ExportResult writeOutputFiles(const OutputPlace& place, const std::vector<OutputJob>& jobs, const TextCodec& codec) {
    return reportingOutOfMemory<ExportResult>("导出文件", 0, [&] { return writeEachOutputFile(place, jobs, codec); });
}

ExportResult writeOutputText(const OutputPlace& place, OutputKind kind, const OutputText& text, const TextCodec& codec) {
    return writeOutputFiles(
        place,
        {{kind, [&text](const std::string& path) { return text.writeTo(path) ? WriteStatus::Written : WriteStatus::Failed; }}},
        codec);
}

std::vector<OutputJob> modelFileJobs(const Workspace& workspace, std::optional<SavedModel> fullPrecision) {
    static const RidgeFit kNoFit;
    const DataSet& data = workspace.fitDataSet();
    const RidgeFit& fit = workspace.fit ? *workspace.fit : kNoFit;
    std::vector<OutputJob> jobs{
        {OutputKind::Model,
         [&data, &fit, columns = workspace.columns](const std::string& path) {
             return writtenOrFailed(exportModel(path, data, columns, fit.model));
         },
         true},
        {OutputKind::Residuals,
         [&data, &fit, excludedRows = workspace.excludedRows](const std::string& path) {
             return writtenOrFailed(exportResults(path, data.propertyName, fit, excludedRows));
         },
         true},
    };
    if (fullPrecision) {
        // The JSON text is made as the file is written, where running out of memory for
        // it is the export's outcome like any other file's. Its memory is checked first:
        // nlohmann's json allocates while it frees a tree, and memory that runs out there
        // ends the program.
        jobs.push_back({OutputKind::FullPrecisionModel,
                        [model = std::move(*fullPrecision)](const std::string& path) {
                            const std::optional<std::size_t> available = availableMemory();
                            if (available && savedModelJsonBytes(model) > *available) throw std::bad_alloc();
                            SavedModelJsonParts parts(model);
                            OutputText text;
                            return writtenOrFailed(
                                text.writeTo(path, [&parts](OutputText& next) { return parts.addNext(next); }));
                        },
                        true});
    }
    return jobs;
}

}  // namespace matfit
