#pragma once
// Formulas kept over many questions: what one question defined goes in a
// group deleted after it, and its variables are then left out of the
// solver's decisions, since every later model would otherwise have to
// assign them.
#include <cstdint>

#include "boolean/sat_formula.h"
#include "encode/configuration_variables.h"

// The formula holds so many retired variables besides the `base` ones it
// was made with that a new one costs less than going on with it: the
// solver's work per answer grows with all of its variables.
bool kept_formula_grown(const SatFormula& formula, uint32_t base);

// Every variable of the formula from `first` on, but the events'
// membership variables of the block, is no longer a decision variable.
void retire_variables_from(SatFormula& formula, const ConfigurationVariables& block,
                           uint32_t first);
