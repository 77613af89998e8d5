#pragma once
// The result lines shared by the legacy multi-variable fits: the fitted formula, the
// oxide means and the prediction at those means. Numbers are fixed-format texts with the
// user's decimal separator, written F(P, D) below for floatToStrFixed with P significant
// digits and D decimals; names from the recipe file are decoded for display.
#include <string>
#include <vector>

#include "engine/numerics/matrix.h"
#include "legacy/legacy_log.h"

namespace matfit {

/// Arithmetic mean of every column (p = length of the first row, all rows that long).
std::vector<double> columnMeans(const Matrix& rows);

/// "<property> = c0 + c1×oxide1-c2×oxide2…": intercept first, a term per oxide; " + "
/// only before coefficients >= 0, so a negative term follows directly with its sign.
/// F(10, 6) numbers. `coefficients` holds the intercept and one value per oxide.
std::string formulaLine(const std::string& propertyName, const std::vector<double>& coefficients,
                        const std::vector<std::string>& oxideNames, const LegacyLog& log);

/// "自变量均值：oxide1=m1%, oxide2=m2%" with F(6, 1) means; no separator after the last.
std::string meansLine(const std::vector<std::string>& oxideNames, const std::vector<double>& means,
                      const LegacyLog& log);

/// "<property>预测值：v" with v = c0 + Σ c[j+1]·means[j] in F(10, 6).
std::string predictionLine(const std::string& propertyName, const std::vector<double>& coefficients,
                           const std::vector<double>& means, const LegacyLog& log);

}  // namespace matfit
