#pragma once
// What every user command returns: how it ended, the lines it adds to the user's log
// and, when it failed, one line saying why. Front ends map the outcome onto widgets or
// onto exit codes; they never decide it themselves.
#include <string>
#include <vector>

namespace matfit {

enum class Outcome {
    Ok,
    LoadFailed,      ///< the data file could not be read or holds no data
    BadStartColumn,  ///< the start column lies outside the loaded columns
    RaggedRows,      ///< the loaded rows differ in length, so no columns can be taken
    NoFeatureLeft,   ///< every feature column from the start column on was left out
    MissingColumns,  ///< a recipe file lacks columns the model needs
    FitFailed,       ///< the fit produced no usable model
    NothingToDraw,   ///< a chart had no value to show; everything else was done
    WriteFailed,     ///< an output file could not be written
    Cancelled,       ///< the user stopped the command before it finished
    OutOfMemory,     ///< the memory the command needed could not be had; nothing changed
};

struct CommandResult {
    Outcome outcome = Outcome::Ok;
    /// Lines for the user's log (UTF-8), in order; the window appends them, matfit-cli
    /// prints them.
    std::vector<std::string> log;
    /// One line (UTF-8) saying what failed and why; empty when the outcome is Ok.
    std::string reason;

    bool ok() const { return outcome == Outcome::Ok; }
};

}  // namespace matfit
