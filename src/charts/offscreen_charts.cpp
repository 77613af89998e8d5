#include "charts/offscreen_charts.h"

#include <qcustomplot.h>

#include <memory>
#include <new>
#include <vector>

#include "charts/chart_image.h"
#include "charts/cv_curve_chart.h"
#include "charts/drawing_room.h"
#include "charts/residual_chart.h"
#include "charts/scatter_chart.h"
#include "charts/signed_residual_chart.h"

namespace matfit {
namespace {

/// Draws a chart of its own with `plot` and saves it at `path`, once the drawing's memory
/// and thread are there. Memory that runs out all the same leaves the chart's items
/// half built, and QCustomPlot's destructor would crash tearing them down: the chart is
/// then left as it is, and the std::bad_alloc goes on to the command, which ends with
/// its out-of-memory outcome.
/// The chart's layers are hidden while `plot` runs: the replot it ends with, for the
/// window, would draw every point into the unshown widget's buffers only to be thrown
/// away. The image draws the chart afresh, laid out for its size.
template <class Plot>
bool drawAndSave(const QString& path, Plot&& plot) {
    reserveChartDrawing(kChartImageSize);
    auto chart = std::make_unique<QCustomPlot>();
    try {
        std::vector<QCPLayer*> hidden;
        for (int i = 0; i < chart->layerCount(); ++i) {
            QCPLayer* layer = chart->layer(i);
            if (!layer->visible()) continue;
            layer->setVisible(false);
            hidden.push_back(layer);
        }
        const bool drawn = plot(*chart);
        for (QCPLayer* layer : hidden) layer->setVisible(true);
        return drawn && saveChartImage(*chart, path);
    } catch (const std::bad_alloc&) {
        static_cast<void>(chart.release());
        throw;
    }
}

}  // namespace

bool saveScatterChartImage(const std::vector<PredictionPair>& predictions, const QString& targetProperty,
                           const QString& path, const ChartLogFn& log) {
    return drawAndSave(path, [&](QCustomPlot& chart) {
        return plotScatterChart(chart, predictions, targetProperty, log).drawn;
    });
}

bool saveResidualChartImage(const std::vector<double>& relResiduals, const QString& path, const ChartReport& report) {
    return drawAndSave(path, [&](QCustomPlot& chart) { return plotResidualChart(chart, relResiduals, report); });
}

bool saveCvCurveChartImage(const std::vector<CvScore>& scores, double lambdaMin, double lambdaOneSe,
                           const QString& path) {
    return drawAndSave(path,
                       [&](QCustomPlot& chart) { return plotCvCurveChart(chart, scores, lambdaMin, lambdaOneSe); });
}

bool saveSignedResidualChartImage(const SignedResidualFigures& figures, const QString& targetProperty,
                                  const QString& path) {
    return drawAndSave(path, [&](QCustomPlot& chart) { return plotSignedResidualChart(chart, figures, targetProperty); });
}

}  // namespace matfit
