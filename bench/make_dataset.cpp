// make_dataset ROWS FEATURES OUT.csv: writes a synthetic data set for benchmarks.
#include <cstdlib>
#include <fstream>
#include <iostream>

#include "dataset.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: make_dataset ROWS FEATURES OUT.csv\n";
        return 1;
    }
    const auto rows = std::strtoull(argv[1], nullptr, 10);
    const auto features = std::strtoull(argv[2], nullptr, 10);
    std::ofstream(argv[3], std::ios::binary) << matfit::bench::makeDatasetCsv(rows, features);
    return 0;
}
