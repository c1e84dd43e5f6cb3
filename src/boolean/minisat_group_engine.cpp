#include "boolean/minisat_group_engine.h"

using Minisat::lbool;
using Minisat::Lit;
using Minisat::vec;

MinisatGroupEngine::MinisatGroupEngine()
{
    garbage_frac = 0.5;
}

bool MinisatGroupEngine::implies(const vec<Lit>& assumptions, vec<Lit>& out)
{
    out.clear();
    if (!ok)
        return false;
    newDecisionLevel();
    for (int i = 0; i < assumptions.size(); ++i) {
        Lit a = assumptions[i];
        if (value(a) == l_False) {
            cancelUntil(0);
            return false;
        }
        if (value(a) == l_Undef)
            uncheckedEnqueue(a);
    }
    if (propagate() != Minisat::CRef_Undef) {
        cancelUntil(0);
        return false;
    }
    for (int i = trail_lim[0]; i < trail.size(); ++i)
        out.push(trail[i]);
    cancelUntil(0);
    return true;
}

void MinisatGroupEngine::collect_garbage_if_needed()
{
    if (ca.wasted() > 150000 && ca.wasted() > ca.size() * garbage_frac)
        garbageCollect();
}

bool MinisatGroupEngine::end_simplification_past_limit()
{
    if (!use_simplification || clauses_literals <= kEliminationLiteralLimit)
        return false;
    // Nothing left for eliminate's main loop, which then goes straight to
    // freeing the simplification's data: even a subsumption check without
    // candidates walks the occurrence lists of every clause.
    n_touched = 0;
    bwdsub_assigns = trail.size();
    elim_heap.clear();
    subsumption_queue.clear();
    eliminate(true);
    return true;
}
