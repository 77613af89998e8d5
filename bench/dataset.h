#pragma once
// Synthetic glass-like data sets for benchmarks: compositions in percent that sum to
// 100 (so the features are collinear with the intercept, as real recipes are) and a
// property that depends linearly on them plus noise.
#include <cstdint>
#include <string>

namespace matfit::bench {

/// CSV text (GBK header, CR LF) with `rows` samples of `features` oxide columns.
std::string makeDatasetCsv(std::size_t rows, std::size_t features, std::uint64_t seed = 20261215);

}  // namespace matfit::bench
