// Fuzzes the legacy recipe reader: the whole file through loadRecipeCsv, and single
// lines through the field splitter and the numeric test.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "legacy/recipe_csv.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace matfit;
    static const std::string path = (std::filesystem::temp_directory_path() /
                                     ("matfit-fuzz-recipes-" + std::to_string(std::random_device{}()) + ".csv"))
                                        .string();
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    std::vector<Recipe> recipes;
    std::vector<std::string> oxideNames;
    loadRecipeCsv(path, recipes, oxideNames, LegacyLog{});
    for (const std::string& field : splitCsvLine(text, ',')) isNumeric(field);
    return 0;
}
