#pragma once
// Writer of STGs in the .g text format.
#include <cstdio>

class StgNet;

// Writes the net as .g text to an open stream and flushes it. True when the
// stream is still good afterwards; nothing is reported here.
bool write_g(const StgNet& net, FILE* stream);
