#pragma once
// Small helpers shared by the drawing tests.
#include <QStringList>

#include <qcustomplot.h>

#include <memory>

#include "charts/chart_report.h"

namespace matfit::test {

/// An unshown 600 × 450 plot in the C locale, laid out by the first replot.
inline std::unique_ptr<QCustomPlot> makePlot() {
    auto plot = std::make_unique<QCustomPlot>();
    plot->setLocale(QLocale::c());
    // A hidden widget gets its resize event only when shown; set the plot's area directly.
    plot->resize(600, 450);
    plot->setViewport(plot->rect());
    return plot;
}

/// Records log lines and messages in the order they arrive.
struct Recorder {
    QStringList log;
    QStringList messages;
    QStringList sequence;  ///< both, prefixed "log:" / "box:"

    ChartLogFn logFn() {
        return [this](const QString& line) {
            log << line;
            sequence << "log:" + line;
        };
    }
    ChartReport report() {
        return {logFn(), [this](const QString& text) {
                    messages << text;
                    sequence << "box:" + text;
                }};
    }
};

}  // namespace matfit::test
