#include "app/charts/pattern_ticker.h"

#include <algorithm>
#include <cmath>

#include "app/charts/chart_text.h"

namespace matfit {

QString PatternTicker::getTickLabel(double tick, const QLocale& locale, QChar, int) {
    return chartNumberText(tick, locale);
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
