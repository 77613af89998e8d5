#pragma once
// The coefficient of determination R² from the residual and total sums of squares.

namespace matfit {

/// R² = 1 − SSres/SStot: the share of the targets' spread about their mean (SStot) that
/// the predictions explain. Not clamped: below 0 the predictions do worse than the mean.
/// Targets without spread (SStot 0 or rounding noise) have no R²; each caller tests for
/// them its own way and decides what they give.
inline double rSquared(double ssRes, double ssTot) { return 1.0 - ssRes / ssTot; }

/// The R² a fit reports for its own samples, read as a share: rSquared kept within
/// [0, 1], a NaN (from infinite sums) counting as 1. Held-out figures use rSquared itself.
inline double inSampleRSquared(double ssRes, double ssTot) {
    const double r2 = rSquared(ssRes, ssTot);
    if (!(r2 <= 1.0)) return 1.0;  // also NaN
    return r2 < 0.0 ? 0.0 : r2;
}

}  // namespace matfit
