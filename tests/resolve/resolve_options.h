#pragma once
// The options a resolution task reads, at the command line's defaults with
// the cost weights of check 3 of the cost text (csc 8, usc 4, del 2, trig 1,
// seq 4, conc 8, lock 50).
#include "runtime/options.h"

inline Options resolve_options()
{
    Options o;
    o.solver = SolverKind::kMinisat;
    o.inclusion_constraints = 0;
    o.coeff_CSC_cores = 8;
    o.coeff_USC_cores = 4;
    o.coeff_delay = 2;
    o.coeff_logic = 1;
    o.coeff_seq_insertions = 4;
    o.coeff_conc_insertions = 8;
    o.coeff_non_locked_signals = 50;
    return o;
}
