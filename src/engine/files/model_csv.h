#pragma once
// The model file (DATA.csv_模型.csv): written from a fit for the user and for a host
// application, read back for predicting new recipes.
#include <string>
#include <string_view>

#include "engine/data/column_selection.h"
#include "engine/data/data_set.h"
#include "engine/files/saved_model.h"
#include "engine/model/ridge_model.h"

namespace matfit {

/// Writes the model file of `model`, fitted on `selection`'s columns of `data`: the
/// intercept, one line per fitted feature with its name and range, λ and the metrics.
/// False, with one diagnostic line, when `data` has no names or ranges, the model no
/// coefficients, their count does not match the selected columns, or the file cannot
/// be written.
bool exportModel(const std::string& path, const DataSet& data, const ColumnSelection& selection,
                 const RidgeModel& model);

/// Reads the model file as it states the model (parseSavedModel then checks it); its
/// names go through `gbkToUtf8`, or stay as they are when that is empty.
SavedModelRead parseModelFile(std::string_view bytes, const GbkToUtf8& gbkToUtf8);

}  // namespace matfit
