#include "synth/minimal_difference_search.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "boolean/neighbourhood_refuter.h"
#include "boolean/sat_formula.h"
#include "runtime/exit_status.h"
#include "synth/candidate_supports.h"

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

MinimalDifferenceSearch::~MinimalDifferenceSearch() = default;

CubeList MinimalDifferenceSearch::run(uint32_t signal, const std::vector<Signal*>& triggers,
                                      const std::vector<std::vector<StgEvent*>>& signal_events,
                                      bool share_events)
{
    begin_run(signal, triggers, signal_events, share_events);
    CubeList result(n_);
    // A set found is blocked, so no later one contains it, and a later one
    // inside it replaces it: the list ends with exactly the minimal sets.
    // The first solve, with nothing blocked, and the signal alone mostly
    // have a model.
    while (solve({}, 0, !result.cubes.empty())) {
        if (!file_model_difference(result))
            return run_stopped() ? CubeList(n_) : result;
    }
    return result;
}

CubeList MinimalDifferenceSearch::run_for_supports(
    uint32_t signal, const std::vector<Signal*>& triggers,
    const std::vector<std::vector<StgEvent*>>& signal_events, bool share_events)
{
    begin_run(signal, triggers, signal_events, share_events);
    CubeList result(n_);
    if (!solve({}, 0, false) || !file_model_difference(result))
        return run_stopped() ? CubeList(n_) : result;
    const bool complete = complete_for_supports(result, [&](const std::vector<uint32_t>& support) {
        if (!solve_equal_on(support))
            return run_stopped() ? SupportAnswer::kStopped : SupportAnswer::kMeetsAll;
        return file_model_difference(result) ? SupportAnswer::kSetAdded : SupportAnswer::kStopped;
    });
    if (!complete)
        return run_stopped() ? CubeList(n_) : result;
    return result;
}

bool MinimalDifferenceSearch::shows_each(uint32_t signal, const std::vector<Signal*>& triggers,
                                         const std::vector<std::vector<StgEvent*>>& signal_events,
                                         const CubeList& sets)
{
    begin_run(signal, triggers, signal_events, false);
    if (sets.cubes.empty())
        return !solve({}, 0, true) && !run_stopped();
    for (const TernaryVector& set : sets.cubes) {
        inside_.assign(n_, false);
        for (uint32_t t = 0; t < n_; ++t) {
            if (set.get(t) != 0)
                continue;
            if (literals_.equality[t] == LIT_UNSET)
                return false;
            inside_[t] = true;
        }
        // Such states mostly exist: only the small neighbourhoods are asked
        // for a refutation.
        if (!solve_equal_outside(LiteralVector(), smaller_, false) || run_stopped())
            return false;
    }
    return true;
}

bool MinimalDifferenceSearch::file_model_difference(CubeList& result)
{
    model_difference(difference_);
    // Once, when a model's difference holds the signal itself and more: the
    // signal alone is tried first. Pairs of states that differ on it only
    // are the rule (a C-element's memory) and hard to reach by shrinking a
    // far pair; one forced solve finds or rules them out.
    if (try_alone_ && difference_.size() > 1 &&
        std::find(difference_.begin(), difference_.end(), signal_) != difference_.end()) {
        try_alone_ = false;
        try_signal_alone(share_events_);
        if (run_stopped())
            return false;
    }
    if (!shrink_difference())
        return false;
    // Two states alike on every signal: a conflict, whatever else was
    // found.
    if (difference_.empty()) {
        TernaryVector cube(n_);
        for (uint32_t t = 0; t < n_; ++t)
            cube.set(t, 2);
        result.cubes.assign(1, cube);
        return false;
    }
    add_difference(result);
    return true;
}

// Solves with the signals of the support forced equal, which seed the
// neighbourhoods; the model's difference goes to difference_.
bool MinimalDifferenceSearch::solve_equal_on(const std::vector<uint32_t>& support)
{
    const int32_t fixing = formula_.fixing_group();
    const size_t before = added_.size();
    for (uint32_t t : support) {
        const Literal equal = literals_.equality[t];
        formula_.add_unit_clauses(1, &equal, fixing, false);
        if (near_proofs_)
            added_.push_back(LiteralVector{equal});
    }
    const bool satisfiable = solve(support, added_.size() - before, true);
    formula_.renew_fixing_group();
    return satisfiable;
}

void MinimalDifferenceSearch::begin_run(uint32_t signal, const std::vector<Signal*>& triggers,
                                        const std::vector<std::vector<StgEvent*>>& signal_events,
                                        bool share_events)
{
    signal_ = signal;
    share_events_ = share_events;
    signal_events_ = &signal_events;
    n_ = static_cast<uint32_t>(literals_.equality.size());
    try_alone_ = signal < n_ && literals_.equality[signal] != LIT_UNSET;
    // Unsatisfiable answers are the rule where a set stops shrinking and at
    // the end, and a proof over both copies of the prefix is costly; the
    // function depends on nearby events only, so the clauses near the
    // signals in question usually prove it. Each solve first asks them;
    // only when they are satisfiable does the whole search run. The answers
    // are those of the whole formula. (A formula that is written out for
    // each solve is solved whole.)
    near_proofs_ = !formula_.store_cnf_formula && formula_.num_variables() >= near_proof_variables_;
    refuter_.reset();
    added_.clear();
    seed_signal_.assign(n_, 0);
    if (signal < n_)
        seed_signal_[signal] = 1;
    for (const Signal* trigger : triggers)
        if (trigger->index < n_)
            seed_signal_[trigger->index] = 1;
    seeds_.clear();
    difference_.clear();
    smaller_.clear();
    inside_.assign(n_, false);
}

// The signals on which the two states of the last model differ; the
// triggers, without an equality literal, never do.
void MinimalDifferenceSearch::model_difference(std::vector<uint32_t>& difference) const
{
    difference.clear();
    for (uint32_t t = 0; t < n_; ++t)
        if (literals_.equality[t] != LIT_UNSET &&
            formula_.model_literal_value(literals_.first_values[t]) !=
                formula_.model_literal_value(literals_.second_values[t]))
            difference.push_back(t);
}

LiteralVector MinimalDifferenceSearch::some_equal(const std::vector<uint32_t>& set) const
{
    LiteralVector clause;
    for (uint32_t t : set)
        clause.push_back(literals_.equality[t]);
    return clause;
}

bool MinimalDifferenceSearch::refuted(const std::vector<uint32_t>& tried, uint32_t last_radius)
{
    if (!refuter_)
        refuter_ = std::make_unique<NeighbourhoodRefuter>(formula_.clause_source());
    seeds_.clear();
    for (uint32_t t = 0; t < n_; ++t)
        if (seed_signal_[t] || std::find(tried.begin(), tried.end(), t) != tried.end())
            for (Literal l :
                 {literals_.equality[t], literals_.first_values[t], literals_.second_values[t]})
                if (l != LIT_UNSET && !l.is_constant())
                    seeds_.push_back(l.variable());
    return refuter_->refutes(seeds_, added_, last_radius);
}

// Solves with the trial's clauses, the last `trial_clauses` of added_, and
// the signals tried among the seeds; a solve that is seldom unsatisfiable
// (`near` false) asks only the small neighbourhoods.
bool MinimalDifferenceSearch::solve(const std::vector<uint32_t>& tried, size_t trial_clauses,
                                    bool near)
{
    bool satisfiable = false;
    if (!near_proofs_)
        satisfiable = formula_.solve();
    else
        satisfiable = !refuted(tried, near ? UINT32_MAX : kLikelySatisfiableRadius) &&
                      !run_stopped() && formula_.solve();
    added_.resize(added_.size() - trial_clauses);
    return satisfiable;
}

// Solves with every signal outside inside_ forced equal (and the clause,
// when not empty, in the fixing group too); the model's difference goes to
// `found`.
bool MinimalDifferenceSearch::solve_equal_outside(LiteralVector clause,
                                                  std::vector<uint32_t>& found, bool near)
{
    const int32_t fixing = formula_.fixing_group();
    std::vector<uint32_t> tried;
    const size_t before = added_.size();
    for (uint32_t t = 0; t < n_; ++t) {
        if (literals_.equality[t] == LIT_UNSET)
            continue;
        if (inside_[t]) {
            tried.push_back(t);
            continue;
        }
        const Literal equal = literals_.equality[t];
        formula_.add_unit_clauses(1, &equal, fixing, false);
        if (near_proofs_)
            added_.push_back(LiteralVector{literals_.equality[t]});
    }
    if (!clause.empty()) {
        if (near_proofs_)
            added_.push_back(clause);
        formula_.add_normalised_clause(clause, fixing);
    }
    const bool satisfiable = solve(tried, added_.size() - before, near);
    if (satisfiable)
        model_difference(found);
    formula_.renew_fixing_group();
    return satisfiable;
}

// The pair on the signal alone is mostly a state and the state after one
// of the signal's events. A trial in which both configurations hold the
// same events of every other signal finds it at once, where the whole
// search may wander long; its models are models of the formula, so only
// when it has none is the signal alone tried in full.
bool MinimalDifferenceSearch::solve_sharing_other_events(std::vector<uint32_t>& found)
{
    const int32_t fixing = formula_.fixing_group();
    for (uint32_t t = 0; t < n_; ++t)
        if (literals_.equality[t] != LIT_UNSET && t != signal_) {
            const Literal equal = literals_.equality[t];
            formula_.add_unit_clauses(1, &equal, fixing, false);
        }
    const std::vector<LiteralSlot>& first = literals_.first_events;
    const std::vector<LiteralSlot>& second = literals_.second_events;
    const std::vector<std::vector<StgEvent*>>& signal_events = *signal_events_;
    for (uint32_t s = 0; s < signal_events.size(); ++s) {
        if (s == signal_)
            continue;
        for (const StgEvent* e : signal_events[s]) {
            const Literal a = first[e->index].literal;
            const Literal b = second[e->index].literal;
            if (a == LIT_UNSET || b == LIT_UNSET || a.is_constant() || b.is_constant())
                continue;
            formula_.add_equivalence(a, b, fixing);
        }
    }
    const bool satisfiable = formula_.solve();
    if (satisfiable)
        model_difference(found);
    formula_.renew_fixing_group();
    return satisfiable;
}

// The last model's difference replaced by one on the signal alone, when
// there is one.
void MinimalDifferenceSearch::try_signal_alone(bool share_events)
{
    inside_.assign(n_, false);
    inside_[signal_] = true;
    if ((share_events && solve_sharing_other_events(smaller_)) ||
        (!run_stopped() && solve_equal_outside(LiteralVector(), smaller_, false)))
        difference_.swap(smaller_);
}

// Shrinks the difference while some state pair differs on a proper part of
// it only; false once the run stopped. A single signal needs no test: were
// the empty set a difference, a later model would show it.
bool MinimalDifferenceSearch::shrink_difference()
{
    while (difference_.size() > 1) {
        inside_.assign(n_, false);
        for (uint32_t t : difference_)
            inside_[t] = true;
        const bool found = solve_equal_outside(some_equal(difference_), smaller_, true);
        if (run_stopped())
            return false;
        if (!found)
            break;
        difference_.swap(smaller_);
    }
    return true;
}

// The difference into the list, in place of the sets that contain it, and
// blocked.
void MinimalDifferenceSearch::add_difference(CubeList& result)
{
    TernaryVector cube(n_);
    for (uint32_t t = 0; t < n_; ++t)
        cube.set(t, 2);
    for (uint32_t t : difference_)
        cube.set(t, 0);
    auto covered = [&](const TernaryVector& old) { return cube.covers(old); };
    result.cubes.erase(std::remove_if(result.cubes.begin(), result.cubes.end(), covered),
                       result.cubes.end());
    result.cubes.push_back(std::move(cube));
    for (uint32_t t : difference_)
        seed_signal_[t] = 1;
    LiteralVector blocking = some_equal(difference_);
    if (near_proofs_)
        added_.push_back(blocking);
    formula_.add_normalised_clause(blocking, formula_.blocking_group());
}
