#pragma once
// Loading of the input file by mode: the PNML-based format for names ending
// in ".pnml" or ".pnml.gz", otherwise the legacy formats by extension.
#include "formats/pnml_input.h"

// Each reads g_input_file_name; null after a reported error.
LoadedInputPtr load_input_deadlock();
LoadedInputPtr load_input_reachability();
LoadedInputPtr load_input_stg();
