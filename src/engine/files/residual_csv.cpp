// The residual file: GBK text, CR LF line ends, numbers with '.'.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "engine/files/output_text.h"
#include "engine/numerics/parallel.h"
#include "engine/text/diagnostics.h"
#include "engine/text/gbk_text.h"
#include "engine/text/number_text.h"
#include "engine/files/residual_csv.h"

namespace matfit {
bool exportResults(const std::string& path, const std::string& propertyName, const RidgeFit& fit,
                   const ExcludedRows& excludedRows) {
    const RidgeModel& model = fit.model;
    const std::vector<double>& y_true = fit.y_true;
    OutputText text;
    text << gbk::kResultsHeader;
    text.endLine();
    text << propertyName << ",";
    text.fixed(model.lambda, 6) << ",";
    text.fixed(model.r2, 6) << ",";
    text.fixed(model.mse, 6) << ",";
    text.fixed(model.rmse, 6);
    text.endLine();
    text << gbk::kResultsSampleHeader;
    text.endLine();
    // Parts of some thousands of samples, formatted a batch of parts at a time on all
    // cores and written in order: the text of a million samples is never held whole.
    constexpr std::size_t kSamplesPerPart = 4096;
    // Bytes of a usual line: a row number, three values with six decimals, one with two.
    constexpr std::size_t kLineBytes = 48;
    const std::size_t samples = y_true.size();
    const std::size_t partCount = (samples + kSamplesPerPart - 1) / kSamplesPerPart;
    // Each part's first data row, from one walk past the rows left out.
    std::vector<KeptSamples> partRows;
    partRows.reserve(partCount);
    KeptSamples dataRows(excludedRows);
    for (std::size_t sample = 0; sample < samples; ++sample) {
        if (sample % kSamplesPerPart == 0) partRows.push_back(dataRows);
        dataRows.next();
    }
    const auto formatPart = [&](std::size_t part, OutputText& lines) {
        KeptSamples rows = partRows[part];
        const std::size_t first = part * kSamplesPerPart;
        for (std::size_t sample = first; sample < std::min(samples, first + kSamplesPerPart); ++sample) {
            lines << std::to_string(rows.next() + 1) << ",";
            lines.fixed(y_true[sample], 6) << ",";
            lines.fixed(valueOrZero(fit.y_pred, sample), 6) << ",";
            lines.fixed(valueOrZero(fit.abs_residuals, sample), 6) << ",";
            lines.fixed(valueOrZero(fit.rel_residuals, sample), 2);
            lines.endLine();
        }
    };
    const std::size_t partsPerBatch = workerCount();
    std::vector<OutputText> batch;
    std::size_t nextPart = 0;
    const bool written = text.writeTo(path, [&](OutputText& part) {
        if (nextPart == partCount) return false;  // no samples
        const std::size_t inBatch = nextPart % partsPerBatch;
        if (inBatch == 0) {
            // Sized here, in this thread's heap, where the memory is given back for the
            // rest of the run; the formatting threads' own heaps would keep it.
            batch.assign(std::min(partsPerBatch, partCount - nextPart), OutputText());
            for (OutputText& lines : batch) lines.reserve(kSamplesPerPart * kLineBytes);
            parallelFor(batch.size(), batch.size() * kSamplesPerPart * 256,
                        [&](std::size_t i) { formatPart(nextPart + i, batch[i]); });
        }
        part << batch[inBatch].text();
        return ++nextPart < partCount;
    });
    if (!written) return false;
    diagOut() << "[提示] 结果已导出到：" << path;
    return true;
}

}  // namespace matfit
