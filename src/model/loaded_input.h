#pragma once
// The one loaded model of a run, visited by input kind.
#include <variant>

#include "model/merged_process.h"
#include "model/prefix.h"

// Alternatives 0 to 3, in this order.
using LoadedInput = std::variant<PnPrefix, StgPrefix, PnMergedProcess, StgMergedProcess>;
