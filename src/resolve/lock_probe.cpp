#include "resolve/lock_probe.h"

#include <algorithm>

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

}  // namespace

LockProbeResult probe_lock_clauses(SatFormula& formula, const LiteralVector& lock_literals,
                                   const LiteralVector& candidate_literals,
                                   const std::vector<LiteralVector>& hints,
                                   const LockProbeBudget& budget)
{
    LockProbeResult result;
    result.clauses.resize(lock_literals.size());
    // One solve within its own budget and what is left of the total;
    // SAT_RESULT_TIMEOUT when either ran out.
    auto solve = [&](const LiteralVector& assumptions, int64_t propagations) {
        if (budget.total >= 0) {
            const int64_t left = budget.total - result.propagations;
            if (left <= 0)
                return SAT_RESULT_TIMEOUT;
            propagations = std::min(propagations, left);
        }
        ++result.solves;
        const uint64_t before = formula.propagation_count();
        const SatResult answer = formula.solve_under(assumptions, propagations);
        result.propagations += static_cast<int64_t>(formula.propagation_count() - before);
        return answer;
    };
    auto spent = [&] { return budget.total >= 0 && result.propagations >= budget.total; };
    LiteralVector unselected;
    for (Literal c : candidate_literals)
        if (!c.is_constant())
            unselected.push_back(c.negated());
    for (size_t k = 0; k < lock_literals.size(); ++k) {
        const Literal lock = lock_literals[k];
        if (lock.is_constant() || spent())
            continue;
        // The lock literal first; a conflict without it (the choice
        // constraints need one of its candidates anyway) is weakened by it.
        auto with_lock = [&](const LiteralVector& part) {
            LiteralVector out = {lock};
            for (Literal l : part)
                if (l != lock)
                    out.push_back(l);
            return out;
        };
        auto clause_of = [&](const LiteralVector& needed) {
            LiteralVector clause = {lock.negated()};
            for (size_t j = 1; j < needed.size(); ++j)
                clause.push_back(needed[j].negated());
            return clause;
        };
        if (k < hints.size() && !hints[k].empty()) {
            LiteralVector assumptions = {lock};
            for (Literal c : hints[k])
                assumptions.push_back(c.negated());
            if (solve(assumptions, budget.first) == SAT_RESULT_UNSAT) {
                const LiteralVector needed = with_lock(conflict_part(formula, assumptions));
                if (needed.size() > 1) {
                    result.clauses[k] = clause_of(needed);
                    ++result.hints_confirmed;
                    continue;
                }
            }
        }
        LiteralVector assumptions = {lock};
        assumptions.append(unselected);
        if (solve(assumptions, budget.first) != SAT_RESULT_UNSAT)
            continue;
        LiteralVector needed = with_lock(conflict_part(formula, assumptions));
        if (needed.size() == 1)
            continue;  // unsatisfiable with no candidate unselected
        // Drop the candidates one at a time; the lock literal stays first.
        shrink_by_deletion(formula, needed, 1, 0,
                           [&](const LiteralVector& rest) { return solve(rest, budget.drop); });
        result.clauses[k] = clause_of(needed);
    }
    return result;
}
