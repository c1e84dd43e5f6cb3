#pragma once
// Narrow clauses implied by the lock term, found by the solver: for a
// signal s, "s is not locked, or one of these few candidates is selected".
// A signal cannot alternate with a new signal that never changes, so
// assuming s locked and every candidate unselected is unsatisfiable; the
// candidates that this stays so without are dropped one by one.
#include <cstdint>
#include <vector>

#include "boolean/literal_vector.h"

class SatFormula;

struct LockProbeBudget {
    // Propagations of the first solve of a signal's probe.
    int64_t first = 2000000;
    // Propagations of each attempt to drop one candidate.
    int64_t drop = 200000;
};

struct LockProbeResult {
    // Each clause NOT lock_s followed by selection literals.
    std::vector<LiteralVector> clauses;
    // The lock literals that got no clause: satisfiable with nothing
    // selected, or the first solve out of budget.
    LiteralVector without_clause;
    uint32_t solves = 0;
};

// One probe per non-constant lock literal, under the formula as it stands
// (its permanent clauses imply each clause found); the clauses are not
// added.
LockProbeResult probe_lock_clauses(SatFormula& formula, const LiteralVector& lock_literals,
                                   const LiteralVector& candidate_literals,
                                   const LockProbeBudget& budget = {});
