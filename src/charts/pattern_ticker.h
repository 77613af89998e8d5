#pragma once
// Axis tick labels in the charts' number pattern "#,##0.###" instead of QCustomPlot's
// own number text; tick placement stays QCustomPlot's.
#include <qcustomplot.h>

namespace matfit {

class PatternTicker : public QCPAxisTicker {
protected:
    /// Uses the plot's locale (the user's one unless the plot was given another).
    QString getTickLabel(double tick, const QLocale& locale, QChar formatChar, int precision) override;
};

/// Ticks on whole numbers only (steps 1, 2, 5, 10, 20, 25, 50, …, sub ticks on whole
/// numbers too), for axes that count things.
class WholeNumberTicker : public PatternTicker {
protected:
    double getTickStep(const QCPRange& range) override;
    int getSubTickCount(double tickStep) override;
};

/// Labels with as many decimals as the tick step needs, so axes of values far below
/// 0.001 (a mean squared error) read 0.00002, 0.00004, … instead of 0 under every tick.
/// With steps of 0.001 and more this writes what PatternTicker writes.
class StepDecimalsTicker : public QCPAxisTicker {
protected:
    double getTickStep(const QCPRange& range) override;
    QString getTickLabel(double tick, const QLocale& locale, QChar formatChar, int precision) override;

private:
    int decimals_ = 3;  ///< of the last tick step
};

/// Gives `axis` a PatternTicker.
void usePatternTicker(QCPAxis& axis);

}  // namespace matfit
