#pragma once
// Loading of the legacy .mci and .mp files: the openers run the format
// readers, the loaders add the net checks and wrap the model.
#include <string>

#include "formats/pnml_input.h"
#include "model/merged_process.h"
#include "model/prefix.h"

// Open the file for binary reading and read it; null after a reported error.
PnPrefix* open_mci_pn_prefix(const std::string& file_name);
StgPrefix* open_mci_stg_prefix(const std::string& file_name);
PnMergedProcess* open_mp_pn_merged_process(const std::string& file_name);

// The opener, then the net checks; null when nothing was loaded.
LoadedInputPtr load_mci_pn_prefix(const std::string& file_name);
LoadedInputPtr load_mci_stg_prefix(const std::string& file_name);
LoadedInputPtr load_mp_pn_merged_process(const std::string& file_name);
