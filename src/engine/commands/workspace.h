#pragma once
// The data the commands work on. The window holds these as its own members and
// matfit-cli as locals; each command changes only what its contract says.
#include <vector>

#include "engine/commands/text_codec.h"
#include "engine/model/prediction_pairs.h"
#include "engine/numerics/matrix.h"
#include "engine/model/ridge_reg.h"

namespace matfit {

struct Workspace {
    RidgeReg& model;
    /// Per sample: all values but the last after a load, the fit's columns after a fit.
    Matrix& featureRows;
    /// Per sample: the last value of its row.
    std::vector<double>& targetValues;
    /// One pair per sample of the last successful fit.
    std::vector<PredictionPair>& predictions;
    /// How the front end turns names from the data file into log text.
    TextCodec codec = {};
};

}  // namespace matfit
