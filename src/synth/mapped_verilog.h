#pragma once
// The structural Verilog netlist of library gate instances after -T.
#include <cstdio>

#include "check/solution.h"
#include "model/stg_net.h"

// The solutions are DecompositionSolution records in signal order.
void write_mapped_verilog(const StgNet& net, const SolutionList& solutions, FILE* stream);
