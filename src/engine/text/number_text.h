#pragma once
// printf-style number text that never depends on the process locale: '.' as decimal
// point, no grouping (what log lines and exported files use).
#include <string>

namespace matfit {

/// Same text as printf("%.*f", decimals, value) in the classic locale.
std::string formatFixed(double value, int decimals);

}  // namespace matfit
