#include "engine/model/prediction_pairs.h"

#include <algorithm>
#include <utility>

#include "engine/numerics/linear_prediction.h"

namespace matfit {

void fillPredictions(const std::vector<double>& y, const Matrix& x, const std::vector<double>& c,
                     std::vector<PredictionPair>& out) {
    // Built aside and moved in: without the memory for the new list the old one stays.
    std::vector<PredictionPair> pairs;
    if (!c.empty()) {
        const std::size_t rows = std::min(x.size(), y.size());
        pairs.reserve(rows);
        for (std::size_t i = 0; i < rows; ++i) pairs.push_back({y[i], predictZeroPaddedRow(c, x[i])});
    }
    out = std::move(pairs);
}

}  // namespace matfit
