/*
 * Pairs targets with predictions by row index; the shorter of the two inputs sets the number of
 * pairs, and surplus targets or rows get none.
 */
#include "engine/fit_command.h"

#include <algorithm>

#include "engine/linear_prediction.h"

namespace matfit {

void fillPredictions(const std::vector<double>& y, const Matrix& x, const std::vector<double>& c,
                     std::vector<PredictionPair>& out) {
    out.clear();
    out.reserve(y.size());
    if (c.empty()) return;
    const std::size_t rows = std::min(x.size(), y.size());
    for (std::size_t i = 0; i < rows; ++i) out.push_back({y[i], predictZeroPaddedRow(c, x[i])});
}

}  // namespace matfit
