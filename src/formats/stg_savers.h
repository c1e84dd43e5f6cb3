#pragma once
// Saving transformed STGs: as .g text; prefixes as legacy .mci or PNML.
#include <string>

#include "model/prefix.h"
#include "model/stg_net.h"

// Open the file (created or truncated) and write it; false after the error
// "cannot open ... for output" or "cannot write a file" (exit status 2). A symbolic
// link in the file's place is not written through: it cannot be opened.
bool save_stg_as_g(const StgNet& net, const std::string& file_name);
bool save_stg_as_mci(const StgPrefix& prefix, const std::string& file_name);
// The PNML-based format (pnml_writer.h), gzip-compressed when the name ends
// in ".gz".
bool save_stg_prefix_as_pnml(const StgPrefix& prefix, const std::string& file_name);
