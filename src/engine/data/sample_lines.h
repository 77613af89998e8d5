#pragma once
// Which line of the data file each loaded sample came from. Lines without two leading
// numbers are skipped, so sample i is not always line i + 2; the map keeps one entry per
// run of consecutive sample lines, not one per sample.
#include <algorithm>
#include <cstddef>
#include <vector>

namespace matfit {

class SampleLines {
public:
    /// Records that sample `sample` came from 1-based line `line`; samples are added in
    /// order, and one continuing the current run costs nothing.
    void add(std::size_t sample, std::size_t line) {
        if (!runs_.empty() && runs_.back().line + (sample - runs_.back().sample) == line) return;
        runs_.push_back({sample, line});
    }
    void clear() { runs_.clear(); }

    /// The 1-based file line of `sample`; 0 when nothing was recorded.
    std::size_t lineOf(std::size_t sample) const {
        const auto after = std::upper_bound(runs_.begin(), runs_.end(), sample,
                                            [](std::size_t s, const Run& run) { return s < run.sample; });
        if (after == runs_.begin()) return 0;
        const Run& run = *(after - 1);
        return run.line + (sample - run.sample);
    }

private:
    struct Run {
        std::size_t sample;  ///< first sample of the run
        std::size_t line;    ///< its file line
    };
    std::vector<Run> runs_;
};

}  // namespace matfit
