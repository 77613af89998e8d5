#pragma once
// The cross-validation curve: the mean held-out error of every λ candidate with a band
// of one standard error around it, and markers at the chosen λ and at λ_1se.
#include <QString>

#include <qcustomplot.h>

#include <vector>

#include "engine/model/lambda_search.h"

namespace matfit {

/// Series titles, in legend order.
inline const QString kCvMeanTitle = QStringLiteral("平均均方误差");
inline const QString kCvBandTitle = QStringLiteral("±1 标准误");

/// True when some candidate has a finite mean error: the curve has something to show.
bool hasCvCurve(const std::vector<CvScore>& scores);

/// Clears `chart` and draws the mean CV error (MSE) against λ of the candidates that have
/// a finite one, the band mse ± se (where a candidate has an se) as a translucent fill between two
/// graphs, and vertical markers labelled "λ_min = …" and "λ_1se = …" (in significant
/// digits); titled "交叉验证曲线", axes "λ" and "交叉验证均方误差". The λ axis is
/// logarithmic when the candidates, all positive and ascending, span more than two
/// decades unevenly (an extended search's), else linear (the default search's evenly
/// spaced ones). False, with
/// the chart left cleared, when no candidate has a finite mean error.
/// True for candidates that the λ axis shows on a logarithmic scale (see plotCvCurveChart).
bool isLogSpaced(const std::vector<CvScore>& scores);

bool plotCvCurveChart(QCustomPlot& chart, const std::vector<CvScore>& scores, double lambdaMin, double lambdaOneSe);

}  // namespace matfit
