#include "app/charts/pattern_ticker.h"

#include "app/charts/chart_text.h"

namespace matfit {

QString PatternTicker::getTickLabel(double tick, const QLocale& locale, QChar, int) {
    return chartNumberText(tick, locale);
}

void usePatternTicker(QCPAxis& axis) {
    axis.setTicker(QSharedPointer<QCPAxisTicker>(new PatternTicker));
}

}  // namespace matfit
