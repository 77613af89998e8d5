#include "engine/commands/chart_figures_command.h"

namespace matfit {

ChartFigures chartFigures(const std::vector<PredictionPair>& predictions, const std::vector<double>& relResiduals,
                          const NumberSeparators& separators) {
    ChartFigures figures;
    figures.hasScatter = !predictions.empty();
    if (figures.hasScatter) {
        figures.line = fitPredictionLine(predictions);
        figures.range = commonAxisRange(predictions);
    } else {
        figures.outcome = Outcome::NothingToDraw;
        figures.reason = "散点图：无预测数据！";
    }
    std::string binningMessage;
    figures.bins = binRelativeResiduals(relResiduals, separators,
                                        [&binningMessage](const std::string& text) { binningMessage = text; });
    figures.cumulative = cumulativePercentages(figures.bins.counts);
    if (figures.bins.counts.empty() && figures.outcome == Outcome::Ok) {
        figures.outcome = Outcome::NothingToDraw;
        figures.reason = "残差分布图：" + binningMessage;
    }
    return figures;
}

}  // namespace matfit
