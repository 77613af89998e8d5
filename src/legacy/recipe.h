#pragma once
// One accepted row of the legacy recipe loader. Names are bytes as read from the file (GBK).
#include <string>
#include <vector>

namespace matfit {

struct OxideAmount {
    std::string name;     ///< copy of the header name of the entry's column
    double amount = 0.0;  ///< the cell's value
};

struct Recipe {
    std::vector<OxideAmount> oxides;  ///< one entry per feature column, in header order
    double propertyValue = 0.0;       ///< value of the row's last column
};

}  // namespace matfit
