#pragma once
// The options the resolution code reads, at the command line's defaults.
#include "runtime/option_map.h"

inline OptionMap resolve_options()
{
    OptionMap options;
    const struct {
        const char* key;
        int32_t value;
    } entries[] = {
        {"mode", 10},
        {"solver", 1},
        {"store_cnf_formula", 0},
        {"restrict_branching", 0},
        {"output_configurations", 0},
        {"all_solutions", 0},
        {"method", 0},
        {"min_cost", 0},
        {"no_max_dummies", 1},
        {"enable_via_dummies", 1},
        {"inclusion_constraints", -1},
        {"backward_conflict_constraints", 1},
        {"concurrent_insertions", 0},
        {"pwr_of_2", 0},
        {"use_concurrency_reduction", 0},
        {"coeff_CSC_cores", 8},
        {"coeff_USC_cores", 4},
        {"coeff_delay", 2},
        {"coeff_logic", 1},
        {"coeff_seq_insertions", 4},
        {"coeff_conc_insertions", 4},
        {"coeff_non_locked_signals", 50},
    };
    for (const auto& e : entries)
        options.set(e.key, e.value);
    return options;
}
