/*
 * Draws one factor per column from a seeded generator, then builds each row from the same stream:
 * raw shares, scaling to 100, and a property that is their weighted mean plus noise. Adding or
 * reordering a draw changes the data a seed gives.
 */
#include "dataset.h"

#include <charconv>
#include <random>
#include <vector>

namespace matfit::bench {
namespace {

void appendNumber(std::string& text, double value) {
    char buffer[32];
    // Ignores the locale, so a decimal comma can't split a field; no terminator is written, hence
    // the end pointer.
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 4).ptr;
    text.append(buffer, end);
}

}  // namespace

std::string makeDatasetCsv(std::size_t rows, std::size_t features, std::uint64_t seed) {
    std::mt19937_64 random(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::normal_distribution<double> noise(0.0, 0.01);

    std::vector<double> factor(features);
    for (auto& f : factor) f = 1.5 + 4.0 * unit(random);

    std::string text;
    // Eight bytes hold a cell like "12.3456,"; longer text just grows the string.
    text.reserve(rows * (features + 1) * 8);
    for (std::size_t j = 0; j < features; ++j) text += "Ox" + std::to_string(j + 1) + ",";
    text += "\xc3\xdc\xb6\xc8\r\n";  // "密度" in GBK
    std::vector<double> share(features);
    for (std::size_t i = 0; i < rows; ++i) {
        double total = 0.0;
        for (std::size_t j = 0; j < features; ++j) {
            // A few major oxides, many minor ones that are often absent.
            const double weight = j < 3 ? 20.0 : (unit(random) < 0.4 ? 0.0 : 3.0);
            share[j] = weight * unit(random);
            total += share[j];
        }
        double property = 0.0;
        for (std::size_t j = 0; j < features; ++j) {
            // A row without any shares stays at zero instead of becoming NaN.
            share[j] = total > 0 ? share[j] * 100.0 / total : 0.0;
            // Shares 50 and 50 with factors 2 and 4 give 3.
            property += share[j] * factor[j] / 100.0;
            appendNumber(text, share[j]);
            text += ',';
        }
        appendNumber(text, property + noise(random));
        text += "\r\n";
    }
    return text;
}

}  // namespace matfit::bench
