#pragma once
// The size line of a prefix printed before a task is built:
// "\n |B|= |E|= |C|= |BE|= |EB|=", flushed, no line end.
#include "model/prefix.h"

void print_pn_prefix_statistics(const PnPrefix& prefix);
void print_stg_prefix_statistics(const StgPrefix& prefix);
