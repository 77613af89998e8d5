#include "engine/model/prediction_pairs.h"

#include <algorithm>

#include "engine/numerics/linear_prediction.h"

namespace matfit {

std::vector<PredictionPair> fillPredictions(const std::vector<double>& y, const Matrix& x,
                                            const std::vector<double>& c) {
    std::vector<PredictionPair> pairs;
    if (!c.empty()) {
        const std::size_t rows = std::min(x.size(), y.size());
        pairs.reserve(rows);
        for (std::size_t i = 0; i < rows; ++i) pairs.push_back({y[i], predictZeroPaddedRow(c, x[i])});
    }
    return pairs;
}

}  // namespace matfit
