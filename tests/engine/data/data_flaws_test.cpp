// The first value a fit cannot use, searched in blocks of rows on every core: always the
// first in file order, whichever block holds it.
#include "engine/data/data_flaws.h"

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace matfit {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

struct Damage {
    std::size_t sample;
    std::size_t column;  ///< file column; the row's length for its target
    double value;
};

TEST(FirstNonFiniteFitValue, NamesTheFirstFlawInFileOrderAcrossBlocksOfRows) {
    constexpr std::size_t kSamples = 10007;
    constexpr std::size_t kColumns = 6;
    const struct {
        const char* name;
        std::int32_t startColumn;
        std::vector<Damage> damage;
        std::optional<std::string> first;
    } cases[] = {
        {"no flaw", 0, {}, std::nullopt},
        {"one flaw in a later block", 0, {{5000, 3, kNaN}}, "文件第5002行第4列的值不是有限数（nan）"},
        {"a target before a value of a later block", 0, {{9000, 0, kInf}, {4100, kColumns, -kInf}},
         "文件第4102行第7列的值不是有限数（-inf）"},
        {"a value before the target of its row", 0, {{4100, kColumns, kInf}, {4100, 2, kNaN}},
         "文件第4102行第3列的值不是有限数（nan）"},
        {"the last row", 0, {{kSamples - 1, 5, kInf}}, "文件第10008行第6列的值不是有限数（inf）"},
        {"a column before the start column does not count", 2, {{10, 1, kNaN}, {8191, 4, kNaN}},
         "文件第8193行第5列的值不是有限数（nan）"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DataSet data;
        for (std::size_t i = 0; i < kSamples; ++i) {
            std::vector<double> row(kColumns);
            for (std::size_t j = 0; j < kColumns; ++j) row[j] = static_cast<double>(i % 97) + 0.25 * static_cast<double>(j);
            data.rows.push_back(std::move(row));
            data.targets.push_back(static_cast<double>(i % 13));
        }
        data.lines.add(0, 2);
        for (const Damage& d : c.damage)
            (d.column == kColumns ? data.targets[d.sample] : data.rows[d.sample][d.column]) = d.value;
        const ColumnSelection selection{c.startColumn, {}};
        Matrix fitRows;
        for (const auto& row : data.rows) fitRows.emplace_back(row.begin() + c.startColumn, row.end());
        EXPECT_EQ(firstNonFiniteFitValue(data, fitRows, selection), c.first);
    }
}

}  // namespace
}  // namespace matfit
