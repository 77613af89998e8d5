#pragma once
// Number text of the charts (axis labels, marks, cursor read-out) in the user's
// separators, through the engine's pattern formatting.
#include <QLocale>
#include <QString>

#include "engine/text/pattern_text.h"

namespace matfit {

/// The decimal and grouping separators of `locale` as UTF-8.
NumberSeparators separatorsOf(const QLocale& locale);

/// `value` with six decimals and '.', as the log writes λ and the fitted line.
QString fixedSixText(double value);

/// `value` rounded to kSignificantDigits significant digits in the general format
/// ("2.74931", "1.23457E-6", "70"), with the decimal point of `locale`.
QString significantText(double value, const QLocale& locale = QLocale::c());

/// `value` in the charts' pattern "#,##0.###" with the separators of `locale`.
QString chartNumberText(double value, const QLocale& locale);

}  // namespace matfit
