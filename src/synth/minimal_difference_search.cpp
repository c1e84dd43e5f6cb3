#include "synth/minimal_difference_search.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "boolean/neighbourhood_refuter.h"
#include "boolean/sat_formula.h"
#include "runtime/exit_status.h"

namespace {

// The neighbourhoods of a solve that is seldom unsatisfiable grow up to
// this radius only.
constexpr uint32_t kLikelySatisfiableRadius = 3;

}  // namespace

MinimalDifferenceSearch::MinimalDifferenceSearch(SatFormula& formula,
                                                 const DifferenceLiterals& literals,
                                                 uint32_t near_proof_variables)
    : formula_(formula), literals_(literals), near_proof_variables_(near_proof_variables)
{
}

CubeList MinimalDifferenceSearch::run(uint32_t signal, const std::vector<Signal*>& triggers,
                                      const std::vector<std::vector<StgEvent*>>& signal_events,
                                      bool share_events)
{
    const LiteralVector& equality_literals = literals_.equality;
    const LiteralVector& first_values = literals_.first_values;
    const LiteralVector& second_values = literals_.second_values;
    const uint32_t n = static_cast<uint32_t>(equality_literals.size());
    CubeList result(n);
    // The signals on which the two states of the last model differ; the
    // triggers, without an equality literal, never do.
    auto model_difference = [&](std::vector<uint32_t>& difference) {
        difference.clear();
        for (uint32_t t = 0; t < n; ++t)
            if (equality_literals[t] != LIT_UNSET &&
                formula_.model_literal_value(first_values[t]) !=
                    formula_.model_literal_value(second_values[t]))
                difference.push_back(t);
    };
    auto some_equal = [&](const std::vector<uint32_t>& set) {
        LiteralVector clause;
        for (uint32_t t : set)
            clause.push_back(equality_literals[t]);
        return clause;
    };
    // Unsatisfiable answers are the rule where a set stops shrinking and at
    // the end, and a proof over both copies of the prefix is costly; the
    // function depends on nearby events only, so the clauses near the
    // signals in question usually prove it. Each solve first asks them;
    // only when they are satisfiable does the whole search run. The answers
    // are those of the whole formula. (A formula that is written out for
    // each solve is solved whole.)
    const bool near_proofs =
        !formula_.store_cnf_formula && formula_.solver->num_variables() >= near_proof_variables_;
    // Made from the formula before the first set is blocked; the blocking
    // clauses since then, and the trial's, are given to it apart.
    std::unique_ptr<NeighbourhoodRefuter> refuter;
    std::vector<LiteralVector> added;
    // The signals whose literals seed the neighbourhood: the function's
    // own, its triggers' and those of every set blocked or tried.
    std::vector<uint8_t> seed_signal(n, 0);
    if (signal < n)
        seed_signal[signal] = 1;
    for (const Signal* trigger : triggers)
        if (trigger->index < n)
            seed_signal[trigger->index] = 1;
    std::vector<uint32_t> seeds;
    auto refuted = [&](const std::vector<uint32_t>& tried, uint32_t last_radius) {
        if (!refuter)
            refuter = std::make_unique<NeighbourhoodRefuter>(*formula_.solver);
        seeds.clear();
        for (uint32_t t = 0; t < n; ++t)
            if (seed_signal[t] || std::find(tried.begin(), tried.end(), t) != tried.end())
                for (Literal l : {equality_literals[t], first_values[t], second_values[t]})
                    if (l != LIT_UNSET && !l.is_constant())
                        seeds.push_back(l.variable());
        return refuter->refutes(seeds, added, last_radius);
    };
    // Solves with the trial's clauses, the last `trial_clauses` of added,
    // and the signals tried among the seeds; a solve that is seldom
    // unsatisfiable (`near` false) asks only the small neighbourhoods.
    auto solve = [&](const std::vector<uint32_t>& tried, size_t trial_clauses, bool near) {
        bool satisfiable = false;
        if (!near_proofs)
            satisfiable = formula_.solve();
        else
            satisfiable = !refuted(tried, near ? UINT32_MAX : kLikelySatisfiableRadius) &&
                          !run_stopped() && formula_.solve();
        added.resize(added.size() - trial_clauses);
        return satisfiable;
    };
    // Solves with every signal outside `inside` forced equal (and the
    // clause, when not empty, in the same trial group); the model's
    // difference goes to `found`.
    auto solve_equal_outside = [&](const std::vector<bool>& inside, LiteralVector clause,
                                   std::vector<uint32_t>& found, bool near) {
        const int32_t trial = formula_.groups[2];
        std::vector<uint32_t> tried;
        const size_t before = added.size();
        for (uint32_t t = 0; t < n; ++t) {
            if (equality_literals[t] == LIT_UNSET)
                continue;
            if (inside[t]) {
                tried.push_back(t);
                continue;
            }
            const Literal equal = equality_literals[t];
            formula_.add_unit_clauses(1, &equal, trial, false);
            if (near_proofs)
                added.push_back(LiteralVector{equality_literals[t]});
        }
        if (!clause.empty()) {
            if (near_proofs)
                added.push_back(clause);
            formula_.add_normalised_clause(clause, trial);
        }
        const bool satisfiable = solve(tried, added.size() - before, near);
        if (satisfiable)
            model_difference(found);
        formula_.renew_clause_group(trial);
        return satisfiable;
    };
    // The pair on the signal alone is mostly a state and the state after
    // one of the signal's events. A trial in which both configurations hold
    // the same events of every other signal finds it at once, where the
    // whole search may wander long; its models are models of the formula,
    // so only when it has none is the signal alone tried in full.
    auto solve_sharing_other_events = [&](std::vector<uint32_t>& found) {
        const int32_t trial = formula_.groups[2];
        for (uint32_t t = 0; t < n; ++t)
            if (equality_literals[t] != LIT_UNSET && t != signal) {
                const Literal equal = equality_literals[t];
                formula_.add_unit_clauses(1, &equal, trial, false);
            }
        const std::vector<LiteralSlot>& first = literals_.first_events;
        const std::vector<LiteralSlot>& second = literals_.second_events;
        for (uint32_t s = 0; s < signal_events.size(); ++s) {
            if (s == signal)
                continue;
            for (const StgEvent* e : signal_events[s]) {
                const Literal a = first[e->index].literal;
                const Literal b = second[e->index].literal;
                if (a == LIT_UNSET || b == LIT_UNSET || a.is_constant() || b.is_constant())
                    continue;
                formula_.add_equivalence(a, b, trial);
            }
        }
        const bool satisfiable = formula_.solve();
        if (satisfiable)
            model_difference(found);
        formula_.renew_clause_group(trial);
        return satisfiable;
    };
    std::vector<uint32_t> difference;
    std::vector<uint32_t> smaller;
    std::vector<bool> inside(n);
    // Once, when a model's difference holds the signal itself and more: the
    // signal alone is tried first. Pairs of states that differ on it only
    // are the rule (a C-element's memory) and hard to reach by shrinking a
    // far pair; one forced solve finds or rules them out.
    bool try_alone = signal < n && equality_literals[signal] != LIT_UNSET;
    // A set found is blocked, so no later one contains it, and a later one
    // inside it replaces it: the list ends with exactly the minimal sets.
    // The first solve, with nothing blocked, and the signal alone mostly
    // have a model.
    while (solve({}, 0, !result.cubes.empty())) {
        model_difference(difference);
        if (try_alone && difference.size() > 1 &&
            std::find(difference.begin(), difference.end(), signal) != difference.end()) {
            try_alone = false;
            inside.assign(n, false);
            inside[signal] = true;
            if ((share_events && solve_sharing_other_events(smaller)) ||
                (!run_stopped() && solve_equal_outside(inside, LiteralVector(), smaller, false)))
                difference.swap(smaller);
            if (run_stopped())
                return CubeList(n);
        }
        // Shrink while some state pair differs on a proper part of the set
        // only. A single signal needs no test: were the empty set a
        // difference, a later model would show it.
        while (difference.size() > 1) {
            inside.assign(n, false);
            for (uint32_t t : difference)
                inside[t] = true;
            const bool found = solve_equal_outside(inside, some_equal(difference), smaller, true);
            if (run_stopped())
                return CubeList(n);
            if (!found)
                break;
            difference.swap(smaller);
        }
        TernaryVector cube(n);
        for (uint32_t t = 0; t < n; ++t)
            cube.set(t, 2);
        for (uint32_t t : difference)
            cube.set(t, 0);
        // Two states alike on every signal: a conflict, whatever else was
        // found.
        if (difference.empty()) {
            result.cubes.assign(1, cube);
            return result;
        }
        auto covered = [&](const TernaryVector& old) { return cube.covers(old); };
        result.cubes.erase(std::remove_if(result.cubes.begin(), result.cubes.end(), covered),
                           result.cubes.end());
        result.cubes.push_back(std::move(cube));
        for (uint32_t t : difference)
            seed_signal[t] = 1;
        LiteralVector blocking = some_equal(difference);
        if (near_proofs)
            added.push_back(blocking);
        formula_.add_normalised_clause(blocking, formula_.groups[0]);
    }
    return result;
}
