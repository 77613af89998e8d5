#include "engine/commands/substitution_command.h"

#include "engine/commands/feature_columns.h"

namespace matfit {

std::optional<SubstitutionReport> substitutionReport(const Workspace& workspace, std::optional<std::size_t> reference,
                                                   const std::vector<std::vector<double>>& refits) {
    const Matrix& rows = workspace.rows();
    // After a new load the rows are the new file's, which the fit was not made on.
    if (!workspace.fit || !workspace.data || workspace.fitData.lock() != workspace.data || rows.empty())
        return std::nullopt;
    const std::vector<double>& coef = workspace.fit->model.coef;
    const std::size_t features = rows.front().size();
    if (coef.size() != features + 1) return std::nullopt;
    const std::optional<ConstantSum>& sum = workspace.fitFeatureSum;
    if (!sum) return std::nullopt;

    SubstitutionReport report;
    report.total = sum->total;
    report.mainComponent = sum->largestMeanColumn;
    report.reference = reference && *reference < features ? *reference : sum->largestMeanColumn;
    const ColumnSelection& columns = workspace.columns;
    for (std::size_t j = 0; j < features; ++j) {
        report.components.push_back(columnName(*workspace.data, fileColumnOf(columns.start_col, columns.excluded_columns, j),
                                              workspace.codec));
    }
    for (const SubstitutionEffect& effect : substitutionEffects(coef, report.reference, refits))
        report.rows.push_back({report.components[effect.component], effect.effect, effect.interval});
    return report;
}

}  // namespace matfit
