#include "engine/fit_command.h"

#include <algorithm>

namespace matfit {

void fillPredictions(const std::vector<double>& y, const Matrix& x, const std::vector<double>& c,
                     std::vector<PredictionPair>& out) {
    out.clear();
    out.reserve(y.size());
    if (c.empty()) return;
    const std::size_t rows = std::min(x.size(), y.size());
    for (std::size_t i = 0; i < rows; ++i) {
        const auto& row = x[i];
        double predicted = c[0];
        for (std::size_t j = 1; j < c.size(); ++j) {
            if (j - 1 < row.size()) predicted += c[j] * row[j - 1];
        }
        out.push_back({y[i], predicted});
    }
}

}  // namespace matfit
