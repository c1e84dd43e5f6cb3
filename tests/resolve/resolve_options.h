#pragma once
// The options a resolution task reads, at the command line's defaults, and
// the cost weights of check 3 of the cost text (csc 8, usc 4, del 2, trig 1,
// seq 4, conc 8, lock 50).
#include "model/cost_expression.h"
#include "runtime/options.h"

inline Options resolve_options()
{
    Options o;
    o.solver = SolverKind::kMinisat;
    o.inclusion_constraints = 0;
    return o;
}

inline CostCoefficients resolve_coefficients()
{
    CostCoefficients c;
    c.coeff_CSC_cores = 8;
    c.coeff_USC_cores = 4;
    c.coeff_delay = 2;
    c.coeff_logic = 1;
    c.coeff_seq_insertions = 4;
    c.coeff_conc_insertions = 8;
    c.coeff_non_locked_signals = 50;
    return c;
}
