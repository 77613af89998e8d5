#pragma once
// The legacy fitting commands without their window: each checks the recipe data, runs
// its fit and writes everything the user sees to the log. The window passes its
// members, the text of the property edit (UTF-8) and the program's folder.
#include <string>
#include <vector>

#include "engine/model/prediction_pairs.h"
#include "legacy/legacy_log.h"
#include "legacy/recipe.h"

namespace matfit {

/// Straight line between the first oxide and the property; changes nothing but the log.
void runLineFit(const std::vector<Recipe>& recipes, const std::vector<std::string>& oxideNames,
                const std::string& propertyName, const LegacyLog& log);

/// Least squares over all oxides. On success `predictions` is replaced and the
/// prediction file is written into `exportFolder`; a failure changes only the log.
void runMultiFit(const std::vector<Recipe>& recipes, const std::vector<std::string>& oxideNames,
                 const std::string& propertyName, std::vector<PredictionPair>& predictions,
                 const std::string& exportFolder, const LegacyLog& log);

/// Ridge fit with the leave-one-out λ search, then as runMultiFit. The search lets the
/// window run, so the names are taken by value: the printing after it must not see a
/// reload that happened meanwhile.
void runMultiFitRidge(const std::vector<Recipe>& recipes, std::vector<std::string> oxideNames,
                      const std::string& propertyName, std::vector<PredictionPair>& predictions,
                      const std::string& exportFolder, const LegacyLog& log);

}  // namespace matfit
