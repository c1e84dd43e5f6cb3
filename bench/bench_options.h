#pragma once
// The options of the benchmarks: the command line's defaults with the SAT
// solver the command line would pick (MiniSat, 1, except for the synthesis
// modes -E, -G and -S, which take 0).
#include <cstdint>

#include "driver/command_line.h"
#include "runtime/option_keys.h"

inline OptionMap bench_options(int32_t solver = 1)
{
    OptionMap options = default_options();
    options.set(kOptSolver, solver);
    return options;
}
