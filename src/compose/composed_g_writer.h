#pragma once
// Writer of the flat composed STG as .g text.
#include <cstdio>

#include "compose/composed_stg.h"

// Writes the net exactly as write_g writes the same net as records, and
// flushes. True when the stream is still good afterwards.
bool write_composed_g(const ComposedStg& net, FILE* stream);
