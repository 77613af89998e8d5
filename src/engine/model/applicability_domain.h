#pragma once
// The applicability domain of a fit: where a new recipe lies among the training rows.
// A recipe may have every feature inside its fitted range and still be a combination
// the data never showed; its leverage in the fit's standardised space tells that:
//   h(x) = zᵀ (ZᵀZ + λI)⁻¹ z,   z = (x − mean) / deviation,
// Z the standardised training rows and λ as the fit adds it to the standardised normal
// equations (unscaled; the intercept's row and column decouple because Z is centred, so
// it only adds the same 1/n to every leverage and is left out). A recipe is inside when
// its leverage is at most the largest of the training rows and, for data whose rows
// share one feature total (compositions), its total lies no further from that total
// than the training rows' totals do.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "engine/model/model_checks.h"
#include "engine/numerics/matrix.h"
#include "engine/numerics/standardized_normal_equations.h"

namespace matfit {

struct ApplicabilityDomain {
    std::vector<double> mean;       ///< per feature, the fit's standardisation
    std::vector<double> deviation;  ///< per feature, at least the deviation floor
    std::vector<double> inverse;    ///< (ZᵀZ + λI)⁻¹, p × p, row-major, symmetric
    double maxLeverage = 0.0;       ///< the largest leverage of the training rows
    /// The training rows' shared feature total (constantFeatureSum), when they share one.
    std::optional<double> featureTotal;
    double totalSpread = 0.0;       ///< max |row sum − featureTotal| over the training rows
};

/// The domain of the training rows `rows` fitted at `lambda`; empty when the ridge
/// matrix cannot be inverted or a value is not finite.
std::optional<ApplicabilityDomain> applicabilityDomain(const Matrix& rows, double lambda);

/// The same domain from the fit's `scaling` of every row (featureScaling) and the rows'
/// `featureSum` (constantFeatureSum): the same sums, so the same bits.
std::optional<ApplicabilityDomain> applicabilityDomain(const Matrix& rows, const Scaling& scaling, double lambda,
                                                       const std::optional<ConstantSum>& featureSum);

/// The same domain from what the fit on `rows` already worked out: `scaling`, the
/// featureScaling of every row, `equations`, their normal equations at it, whose DᵀD
/// holds ZᵀZ (the same sums in the same order, so the same bits) after the intercept's
/// row and column, and `featureSum`, their constantFeatureSum.
std::optional<ApplicabilityDomain> applicabilityDomain(const Matrix& rows, const Scaling& scaling,
                                                       const NormalEquations& equations, double lambda,
                                                       const std::optional<ConstantSum>& featureSum);

/// The leverage h(x) of the recipe `x` (one value per feature).
double leverage(const ApplicabilityDomain& domain, const double* x);

/// Why `x` lies outside the domain, one line per reason; none when it lies inside.
std::vector<std::string> domainReasons(const ApplicabilityDomain& domain, const double* x);

/// "是" when `x` lies inside the domain, otherwise "否：" and every reason, joined by "；".
std::string domainVerdict(const ApplicabilityDomain& domain, const double* x);

/// The verdict of `reasons` (domainReasons, of one domain or several): "是" without any.
std::string verdictOf(const std::vector<std::string>& reasons);

/// Whether a verdict of domainVerdict says the recipe is outside.
bool outsideDomain(const std::string& verdict);

}  // namespace matfit
