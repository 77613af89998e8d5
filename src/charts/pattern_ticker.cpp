#include "charts/pattern_ticker.h"

#include <algorithm>
#include <cmath>

#include "charts/chart_text.h"
#include "engine/text/pattern_text.h"

namespace matfit {
namespace {

/// Decimals that write `step` exactly (2.5e-5 → 6), at least 3 as the charts' pattern
/// has; at most 15, the digits a double holds.
int decimalsOf(double step) {
    int decimals = 3;
    for (double scaled = step * 1e3; decimals < 15; ++decimals, scaled *= 10.0) {
        if (std::fabs(scaled - std::round(scaled)) <= 1e-6 * scaled) break;
    }
    return decimals;
}

}  // namespace

QString PatternTicker::getTickLabel(double tick, const QLocale& locale, QChar, int) {
    return chartNumberText(tick, locale);
}

double StepDecimalsTicker::getTickStep(const QCPRange& range) {
    const double step = QCPAxisTicker::getTickStep(range);
    decimals_ = decimalsOf(step);
    return step;
}

QString StepDecimalsTicker::getTickLabel(double tick, const QLocale& locale, QChar, int) {
    // The charts' pattern "#,##0.###" with optional decimals up to the step's.
    const std::string pattern = "#,##0." + std::string(static_cast<std::size_t>(decimals_), '#');
    return QString::fromStdString(formatPattern(tick, pattern, separatorsOf(locale)));
}

double WholeNumberTicker::getTickStep(const QCPRange& range) {
    // QCustomPlot picks 1, 2, 2.5 or 5 times a power of ten; below 10 only 2.5 is not whole.
    const double step = PatternTicker::getTickStep(range);
    return step < 1.0 ? 1.0 : std::floor(step);
}

int WholeNumberTicker::getSubTickCount(double tickStep) {
    const int count = PatternTicker::getSubTickCount(tickStep);
    if (std::fmod(tickStep, count + 1.0) == 0.0) return count;
    // Steps of 1 and 2: a sub tick on every whole number in between.
    return std::max(0, static_cast<int>(tickStep) - 1);
}

void usePatternTicker(QCPAxis& axis) {
    axis.setTicker(QSharedPointer<QCPAxisTicker>(new PatternTicker));
}

}  // namespace matfit
