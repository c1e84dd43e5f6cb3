#pragma once
// Loading of the input file by mode: the PNML-based format for names ending
// in ".pnml" or ".pnml.gz", otherwise the legacy formats by extension.
#include <string>

#include "formats/pnml_input.h"

// Each reads the named file; null after a reported error.
LoadedInputPtr load_input_deadlock(const std::string& name);
LoadedInputPtr load_input_reachability(const std::string& name);
LoadedInputPtr load_input_stg(const std::string& name);
