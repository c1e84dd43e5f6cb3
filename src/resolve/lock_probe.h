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
    // Propagations of the first solve of a signal's probe, and of the
    // check of a hint.
    int64_t first = 2000000;
    // Propagations of each attempt to drop one candidate.
    int64_t drop = 200000;
    // Propagations of all the probes together; negative: no bound. Once
    // spent, the signal being probed keeps the clause it has got so far
    // (wider, still implied) and the rest get none.
    int64_t total = -1;
};

struct LockProbeResult {
    // Per lock literal: NOT lock_s followed by selection literals; empty
    // when it got none (a constant lock literal, satisfiable with nothing
    // selected, or the first solve out of budget).
    std::vector<LiteralVector> clauses;
    uint32_t solves = 0;
    int64_t propagations = 0;
    // Lock literals whose hint held.
    uint32_t hints_confirmed = 0;
};

// One probe per non-constant lock literal, under the formula as it stands
// (its permanent clauses imply each clause found); the clauses are not
// added. hints, when not empty, holds per lock literal the selection
// literals of a clause expected to hold (empty for none): a hint that one
// solve confirms is the clause, or the part of it the solver needed.
LockProbeResult probe_lock_clauses(SatFormula& formula, const LiteralVector& lock_literals,
                                   const LiteralVector& candidate_literals,
                                   const std::vector<LiteralVector>& hints = {},
                                   const LockProbeBudget& budget = {});
