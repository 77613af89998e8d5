#include "charts/chart_text.h"

#include "engine/text/float_text.h"
#include "engine/text/number_text.h"

namespace matfit {

NumberSeparators separatorsOf(const QLocale& locale) {
    return {locale.decimalPoint().toStdString(), locale.groupSeparator().toStdString()};
}

QString fixedSixText(double value) { return QString::fromStdString(formatFixed(value, 6)); }

QString significantText(double value, const QLocale& locale) {
    return QString::fromStdString(
        floatToStrGeneral(value, kSignificantDigits, separatorsOf(locale).decimalPoint));
}

QString chartNumberText(double value, const QLocale& locale) {
    return QString::fromStdString(formatPattern(value, kChartNumberPattern, separatorsOf(locale)));
}

}  // namespace matfit
