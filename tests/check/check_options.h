#pragma once
// The options a check task reads, at the values the command line gives by
// default, with the solver and the regime to choose.
#include "runtime/option_map.h"

inline OptionMap check_options(int solver, int method, int all_solutions = 0)
{
    OptionMap options;
    options.set("solver", solver);
    options.set("restrict_branching", 0);
    options.set("store_cnf_formula", 0);
    options.set("all_solutions", all_solutions);
    options.set("min_cost", 0);
    options.set("output_configurations", 0);
    options.set("method", method);
    options.set("no_max_dummies", 1);
    options.set("enable_via_dummies", 1);
    return options;
}
