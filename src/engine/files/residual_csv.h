#pragma once
// The residual file (DATA.csv_拟合残差.csv): λ and the metrics of a fit, then one line per
// sample with its true and predicted value and residuals.
#include <string>

#include "engine/model/ridge_model.h"

namespace matfit {

/// Writes the residual file of `fit` at `path` (file-name encoding), the property named
/// `propertyName` (GBK); false, with one diagnostic line, when it cannot be written.
bool exportResults(const std::string& path, const std::string& propertyName, const RidgeFit& fit);

}  // namespace matfit
