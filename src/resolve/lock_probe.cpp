#include "resolve/lock_probe.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "boolean/core_guided_search.h"
#include "boolean/sat_formula.h"

namespace {

// The assumptions among `kept` that the solver's last final conflict holds,
// in their order.
LiteralVector conflict_part(SatFormula& formula, const LiteralVector& kept)
{
    LiteralVector conflict;
    formula.final_conflict(conflict);
    std::sort(conflict.begin(), conflict.end());
    LiteralVector out;
    for (Literal l : kept)
        if (std::binary_search(conflict.begin(), conflict.end(), l))
            out.push_back(l);
    return out;
}

// One probe run: the formula, the budget and the result it fills, with the
// steps of a signal's probe as methods.
class LockProber {
public:
    LockProber(SatFormula& formula, const LockProbeBudget& budget, size_t lock_count)
        : formula_(formula), budget_(budget)
    {
        result_.clauses.resize(lock_count);
    }

    // True once the probes together have spent the total budget.
    bool spent() const { return budget_.total >= 0 && result_.propagations >= budget_.total; }

    // The clause of lock literal k from its hint, when one solve confirms
    // it; false when it does not.
    bool confirm_hint(size_t k, Literal lock, const LiteralVector& hint)
    {
        LiteralVector assumptions = {lock};
        for (Literal c : hint)
            assumptions.push_back(c.negated());
        if (solve(assumptions, budget_.first) != SAT_RESULT_UNSAT)
            return false;
        const LiteralVector needed = with_lock(lock, conflict_part(formula_, assumptions));
        if (needed.size() <= 1)
            return false;
        result_.clauses[k] = clause_of(lock, needed);
        ++result_.hints_confirmed;
        return true;
    }

    // The clause of lock literal k: the lock with every candidate
    // unselected, then the candidates dropped one at a time while it stays
    // unsatisfiable.
    void probe(size_t k, Literal lock, const LiteralVector& unselected)
    {
        LiteralVector assumptions = {lock};
        assumptions.append(unselected);
        if (solve(assumptions, budget_.first) != SAT_RESULT_UNSAT)
            return;
        LiteralVector needed = with_lock(lock, conflict_part(formula_, assumptions));
        if (needed.size() == 1)
            return;  // unsatisfiable with no candidate unselected
        // The lock literal stays first.
        shrink_by_deletion(formula_, needed, 1, 0,
                           [&](const LiteralVector& rest) { return solve(rest, budget_.drop); });
        result_.clauses[k] = clause_of(lock, needed);
    }

    LockProbeResult take_result() { return std::move(result_); }

private:
    // One solve within its own budget and what is left of the total;
    // SAT_RESULT_TIMEOUT when either ran out.
    SatResult solve(const LiteralVector& assumptions, int64_t propagations)
    {
        if (budget_.total >= 0) {
            const int64_t left = budget_.total - result_.propagations;
            if (left <= 0)
                return SAT_RESULT_TIMEOUT;
            propagations = std::min(propagations, left);
        }
        ++result_.solves;
        const uint64_t before = formula_.propagation_count();
        const SatResult answer = formula_.solve_under(assumptions, propagations);
        result_.propagations += static_cast<int64_t>(formula_.propagation_count() - before);
        return answer;
    }

    // The lock literal first; a conflict without it (the choice constraints
    // need one of its candidates anyway) is weakened by it.
    static LiteralVector with_lock(Literal lock, const LiteralVector& part)
    {
        LiteralVector out = {lock};
        for (Literal l : part)
            if (l != lock)
                out.push_back(l);
        return out;
    }

    // NOT lock followed by the selection literals of the candidates that
    // `needed` (lock first) keeps unselected.
    static LiteralVector clause_of(Literal lock, const LiteralVector& needed)
    {
        LiteralVector clause = {lock.negated()};
        for (size_t j = 1; j < needed.size(); ++j)
            clause.push_back(needed[j].negated());
        return clause;
    }

    SatFormula& formula_;
    const LockProbeBudget& budget_;
    LockProbeResult result_;
};

}  // namespace

LockProbeResult probe_lock_clauses(SatFormula& formula, const LiteralVector& lock_literals,
                                   const LiteralVector& candidate_literals,
                                   const std::vector<LiteralVector>& hints,
                                   const LockProbeBudget& budget)
{
    LockProber prober(formula, budget, lock_literals.size());
    LiteralVector unselected;
    for (Literal c : candidate_literals)
        if (!c.is_constant())
            unselected.push_back(c.negated());
    for (size_t k = 0; k < lock_literals.size(); ++k) {
        const Literal lock = lock_literals[k];
        if (lock.is_constant() || prober.spent())
            continue;
        if (k < hints.size() && !hints[k].empty() && prober.confirm_hint(k, lock, hints[k]))
            continue;
        prober.probe(k, lock, unselected);
    }
    return prober.take_result();
}
