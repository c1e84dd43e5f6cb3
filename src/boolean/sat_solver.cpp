/*
 * Gives the optional solver calls their fallback answers: the solves and the core report false
 * without touching their output argument, so a caller may read that output only after true.
 */
#include "boolean/sat_solver.h"

#include "runtime/messages.h"

bool SatSolver::solve_assuming(const LiteralVector&, int64_t, SatResult&)
{
    return false;
}

bool SatSolver::final_conflict(LiteralVector&)
{
    return false;
}

bool SatSolver::solve_within(int64_t, SatResult&)
{
    return false;
}

void SatSolver::set_decision_variable(uint32_t, bool) {}

uint64_t SatSolver::propagation_count()
{
    return 0;
}

bool reject_missing_group(int32_t group)
{
    if (group != GROUP_NONE)
        return false;
    report_error("no free clause group for the SAT solver");
    return true;
}
