#pragma once
// What the commands work on: the loaded data set, the rows and columns of the last fit,
// the fit itself and its prediction pairs. The window holds one as a member and
// matfit-cli as a local; only the owner's thread changes it. A command that runs on a
// worker gets a copy, which costs no more than a few shared pointers (the data are
// shared and never changed), and returns a result that the owner commits.
#include <memory>
#include <vector>

#include "engine/commands/text_codec.h"
#include "engine/data/column_selection.h"
#include "engine/data/data_set.h"
#include "engine/data/row_selection.h"
#include "engine/model/prediction_pairs.h"
#include "engine/model/ridge_model.h"
#include "engine/numerics/matrix.h"

namespace matfit {

struct Workspace {
    /// The data set last loaded; null before the first load.
    std::shared_ptr<const DataSet> data = {};
    /// Per sample: all values but the last after a load, the fit's columns after a fit;
    /// null before the first load and after a fit whose columns could not be taken (a
    /// failed load leaves them as they were).
    std::shared_ptr<const Matrix> featureRows = {};
    /// Per sample: the last value of its row; null before the first load. After a fit
    /// that left out rows, those of the samples it kept, as `featureRows`.
    std::shared_ptr<const std::vector<double>> targetValues = {};
    /// The samples of `data` (0-based, ascending) the last fit left out: `featureRows`,
    /// `targetValues`, `fit` and `predictions` are those of the others. Empty after a load.
    ExcludedRows excludedRows = {};
    /// When the last fit left out rows: `data` without them, with the ranges of the rows
    /// kept, which describe the fit as the file without them would; null otherwise.
    std::shared_ptr<const DataSet> keptData = {};
    /// The columns the last fit took (or tried to take).
    ColumnSelection columns = {};
    /// The last successful fit; null before the first.
    std::shared_ptr<const RidgeFit> fit = {};
    /// The data set `fit` was made on: another one than `data` once a new file loaded.
    std::weak_ptr<const DataSet> fitData = {};
    /// One pair per sample of the last successful fit (or of a legacy fit).
    std::shared_ptr<const std::vector<PredictionPair>> predictions = {};
    /// How the front end turns names from the data file into log text.
    TextCodec codec = {};

    /// The rows, or an empty matrix when there are none.
    const Matrix& rows() const;
    /// The targets, or an empty list when there are none.
    const std::vector<double>& targets() const;
    /// The prediction pairs, or an empty list when there are none.
    const std::vector<PredictionPair>& pairs() const;
    /// The data set the last fit's rows come from, for its names and column ranges: keptData
    /// or data; an empty one before the first load.
    const DataSet& fitDataSet() const;
    /// The sample of `data` (0-based) of the last fit's `index`-th row or prediction pair.
    std::size_t sampleOfFitRow(std::size_t index) const { return sampleOfKeptRow(excludedRows, index); }
};

/// `workspace` without its samples' values: its data sets keep their names, encoding and
/// column ranges, which a fit's files and report read, but not their rows, targets and
/// file lines; the fit and its prediction pairs stay. For a front end that is done with
/// the rows and gives their memory back before it writes and draws what the fit found.
Workspace withoutSampleValues(Workspace workspace);

}  // namespace matfit
