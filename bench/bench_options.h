#pragma once
// The options of the benchmarks: the command line's defaults with the SAT
// solver the command line would pick (MiniSat, except for the synthesis
// modes -E, -G and -S, which take the ZChaff stand-in). The -R and -T
// tasks of the benchmarks weigh every cost term 0 (`CostCoefficients{}`).
#include "runtime/options.h"

inline Options bench_options(SolverKind solver = SolverKind::kMinisat)
{
    Options options;
    options.solver = solver;
    return options;
}
