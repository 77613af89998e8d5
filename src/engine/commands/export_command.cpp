#include "engine/commands/export_command.h"

#include "engine/commands/out_of_memory.h"

#include "engine/commands/failure_detail.h"
#include "engine/files/model_csv.h"
#include "engine/files/model_json.h"
#include "engine/files/output_text.h"
#include "engine/files/residual_csv.h"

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

ExportResult writeEachOutputFile(const OutputPlace& place, const std::vector<OutputJob>& jobs, const TextCodec& codec) {
    ExportResult result;
    std::string firstNothingToDraw;
    for (const OutputJob& job : jobs) {
        const OutputNames& names = outputNames(job.kind);
        const OutputPath path = outputPath(place, job.kind, codec);
        WriteStatus status;
        std::string reason;
        {
            const FailureDetail detail;
            status = job.write(path.native);
            if (status == WriteStatus::Failed) reason = detail.reason(std::string(names.failedLine) + path.shown);
        }
        result.files.push_back({job.kind, path, status});
        switch (status) {
            case WriteStatus::Written:
                result.log.push_back(std::string(names.savedLine) + path.shown);
                break;
            case WriteStatus::Failed:
                result.log.push_back(std::string(names.failedLine) + path.shown);
                escalate(result, Outcome::WriteFailed, reason);
                break;
            case WriteStatus::NothingToDraw:
                result.log.push_back(std::string(names.what) + std::string(kNothingToDrawLine) + path.shown);
                escalate(result, Outcome::NothingToDraw, result.log.back());
                break;
        }
    }
    return result;
}

}  // namespace

ExportResult writeOutputFiles(const OutputPlace& place, const std::vector<OutputJob>& jobs, const TextCodec& codec) {
    return reportingOutOfMemory<ExportResult>("导出文件", 0, [&] { return writeEachOutputFile(place, jobs, codec); });
}

std::vector<OutputJob> modelFileJobs(const Workspace& workspace, std::optional<SavedModel> fullPrecision) {
    static const DataSet kNoData;
    static const RidgeFit kNoFit;
    const DataSet& data = workspace.data ? *workspace.data : kNoData;
    const RidgeFit& fit = workspace.fit ? *workspace.fit : kNoFit;
    std::vector<OutputJob> jobs{
        {OutputKind::Model,
         [&data, &fit, columns = workspace.columns](const std::string& path) {
             return writtenOrFailed(exportModel(path, data, columns, fit.model));
         }},
        {OutputKind::Residuals,
         [&data, &fit](const std::string& path) { return writtenOrFailed(exportResults(path, data.propertyName, fit)); }},
    };
    if (fullPrecision) {
        jobs.push_back({OutputKind::FullPrecisionModel, [json = savedModelJson(*fullPrecision)](const std::string& path) {
                            OutputText text;
                            text << json;
                            return writtenOrFailed(text.writeTo(path));
                        }});
    }
    return jobs;
}

}  // namespace matfit
