#pragma once
// Saving transformed STGs: as .g text, or as a legacy .mci prefix.
#include <string>

#include "model/prefix.h"
#include "model/stg_net.h"

// Open the file (created or truncated) and write it; false after the error
// "cannot open ... for output" or a failed write.
bool save_stg_as_g(const StgNet& net, const std::string& file_name);
bool save_stg_as_mci(const StgPrefix& prefix, const std::string& file_name);
