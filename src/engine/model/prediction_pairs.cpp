#include "engine/model/prediction_pairs.h"

#include <algorithm>

#include "engine/numerics/linear_prediction.h"
#include "engine/numerics/parallel.h"

namespace matfit {

std::vector<PredictionPair> fillPredictions(const std::vector<double>& y, const Matrix& x,
                                            const std::vector<double>& c) {
    std::vector<PredictionPair> pairs;
    if (!c.empty()) {
        const std::size_t rows = std::min(x.size(), y.size());
        pairs.resize(rows);
        // Every row's prediction stands alone: blocks of rows on every core.
        constexpr std::size_t kRowsPerTask = 4096;
        parallelFor((rows + kRowsPerTask - 1) / kRowsPerTask, rows * c.size() * 2, [&](std::size_t task) {
            for (std::size_t i = task * kRowsPerTask; i < std::min(rows, (task + 1) * kRowsPerTask); ++i)
                pairs[i] = {y[i], predictZeroPaddedRow(c, x[i])};
        });
    }
    return pairs;
}

}  // namespace matfit
