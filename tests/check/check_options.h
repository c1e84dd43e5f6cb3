#pragma once
// The options a check task reads, at the values the command line gives by
// default, with the solver and the regime to choose.
#include "runtime/options.h"

inline Options check_options(int solver, int method, int all_solutions = 0)
{
    Options options;
    options.solver = static_cast<SolverKind>(solver);
    options.all_solutions = all_solutions;
    options.method = method;
    return options;
}
