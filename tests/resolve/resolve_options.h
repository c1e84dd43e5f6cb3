#pragma once
// The options a resolution task reads, at the command line's defaults with
// the cost weights of check 3 of the cost text (csc 8, usc 4, del 2, trig 1,
// seq 4, conc 8, lock 50).
#include "runtime/option_map.h"

inline OptionMap resolve_options()
{
    OptionMap o;
    const struct {
        const char* key;
        int32_t value;
    } entries[] = {
        {"solver", 1},
        {"restrict_branching", 0},
        {"store_cnf_formula", 0},
        {"all_solutions", 0},
        {"method", 0},
        {"min_cost", 0},
        {"output_configurations", 0},
        {"no_max_dummies", 1},
        {"enable_via_dummies", 1},
        {"inclusion_constraints", 0},
        {"backward_conflict_constraints", 1},
        {"incremental_acyclic_constraint", 0},
        {"concurrent_insertions", 0},
        {"pwr_of_2", 0},
        {"use_concurrency_reduction", 0},
        {"coeff_CSC_cores", 8},
        {"coeff_USC_cores", 4},
        {"coeff_delay", 2},
        {"coeff_logic", 1},
        {"coeff_seq_insertions", 4},
        {"coeff_conc_insertions", 8},
        {"coeff_non_locked_signals", 50},
    };
    for (const auto& e : entries)
        o.set(e.key, e.value);
    return o;
}
