#pragma once
// Loading of component STGs by file name, with the sanity checks.
#include <memory>
#include <string>
#include <variant>

#include "model/stg_net.h"

// Owns the one loaded net.
using LoadedStgNet = std::variant<StgNet>;

// A ".pnml" or ".pnml.gz" name is read as a PNML document of net type
// "STG"; otherwise the extension picks the reader (only "g"). Null after a
// reported error, also when an error check fails.
std::unique_ptr<LoadedStgNet> load_stg_file(const std::string& file_name);

std::unique_ptr<LoadedStgNet> load_g_stg(const std::string& file_name);

// Runs every check in order; true when the error checks passed.
bool check_loaded_stg(const StgNet& net);
