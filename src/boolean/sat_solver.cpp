#include "boolean/sat_solver.h"

#include "runtime/messages.h"

bool SatSolver::solve_within(uint64_t, bool, bool, SatResult&)
{
    return false;
}

bool reject_missing_group(int32_t group)
{
    if (group != GROUP_NONE)
        return false;
    report_error("no free clause group for the SAT solver");
    return true;
}
