#pragma once
// STG prefixes in the legacy .mci format, whose transition names carry the
// signal, its kind and the edge: [kind prefix]signal[edge][rest].
#include <cstdio>
#include <string>

#include "model/prefix.h"

// Reads the prefix, derives its signals from the transition names and runs
// the consistency check; null after a reported error (status 2).
StgPrefix* load_mci_stg(FILE* stream, const std::string& file_name);

// Writes a copy of the prefix whose transition names carry the kind prefix
// of their signal; the prefix itself is not changed.
bool save_mci_stg(const StgPrefix& prefix, FILE* stream);
