/*
 * Searches with a SAT solver for a configuration C of the prefix that reaches the same state as
 * [e] but comes earlier in the order, and makes e a cut-off against the maximal events of C.
 * `prepare` has to run before the checks, as it sets the size bound and the groups that the
 * encoding reads. For each event `check_event` then encodes the prefix, adds the wanted state and
 * solves repeatedly, excluding each C that is not smaller. The STG class adds the signal values
 * and the state to look for. Event indices must mean the same in the mirror and in `events_`,
 * since results pass between them by index.
 */
#include "unfold/nonlocal_cutoff.h"

#include <algorithm>

#include "boolean/bit_vector_encoder.h"
#include "model/hitting_set.h"
#include "encode/prefix_encoding.h"
#include "encode/stg_configuration_rules.h"
#include "encode/stg_signal_literals.h"
#include "runtime/exit_status.h"

// An order option above 4 falls back to ORDER_SIZE_PARIKH_FOATA, so the table is not indexed by
// it.
NonLocalCutoffChecker::NonLocalCutoffChecker(const PrefixMirror& mirror,
                                             const std::vector<UnfoldEvent*>& events,
                                             const UnfoldNet& net, const UnfolderOptions& options,
                                             std::atomic<bool>& failure_reported)
    : mirror_(mirror),
      formula_(1, false, false),
      comparator_(ORDER_COMPARATORS[options.order <= 4 ? options.order : ORDER_SIZE_PARIKH_FOATA]),
      events_(events),
      net_(net),
      scratch_(net),
      failure_reported_(failure_reported)
{
}

void NonLocalCutoffChecker::prepare(uint32_t size)
{
    const StgPrefix& prefix = mirror_.prefix();
    size_bound_ = size;
    conditions_by_place_.assign(prefix.places.size(), {});
    for (const StgCondition* c : prefix.conditions)
        conditions_by_place_[c->place->index].push_back(c->index);

    // Events sharing a condition (its consumers) are in conflict; a condition
    // met by every event's preset or postset gives a partition into such
    // groups, singletons for the producers picked.
    HittingSetSolver hitting;
    std::vector<uint32_t> arcs;
    for (const StgEvent* f : prefix.events) {
        // Cut-off events cannot be part of C, so they need no group.
        if (f->cutoff.is_cutoff())
            continue;
        arcs.clear();
        for (const StgCondition* c : f->preset)
            arcs.push_back(c->index);
        for (const StgCondition* c : f->postset)
            arcs.push_back(c->index);
        hitting.add_set(arcs);
    }
    std::vector<uint8_t> collected(prefix.events.size(), 0);
    size_groups_.clear();
    // The groups must be disjoint and cover every event that is not a cut-off, or the size count
    // in `encode_prefix` would be wrong. `collected` keeps an event that consumes two picked
    // conditions from being counted twice.
    for (uint32_t id : hitting.compute()) {
        const StgCondition* c = prefix.conditions[id];
        std::vector<uint32_t> group;
        for (const StgEvent* f : c->consumers)
            if (!f->cutoff.is_cutoff() && !collected[f->index]) {
                collected[f->index] = 1;
                group.push_back(f->index);
            }
        const StgEvent* p = c->producer;
        // The producer is taken only when no consumer was. It comes causally before the consumers
        // and can occur together with one of them, so in a shared group the two would count as
        // one.
        if (group.empty() && p != nullptr && !p->cutoff.is_cutoff() && !collected[p->index]) {
            collected[p->index] = 1;
            group.push_back(p->index);
        }
        if (!group.empty())
            size_groups_.push_back(std::move(group));
    }
    // Some events are still left, for instance the producer of a picked condition whose consumers
    // formed the group. Each becomes a group of its own.
    for (const StgEvent* f : prefix.events)
        if (!f->cutoff.is_cutoff() && !collected[f->index])
            size_groups_.push_back({f->index});
}

void NonLocalCutoffChecker::encode_prefix()
{
    const StgPrefix& prefix = mirror_.prefix();
    formula_.reset();
    variables_ = ConfigurationVariables();
    variables_.init_for_stg(prefix, formula_, false);
    encode_stg_causality(prefix, variables_, GROUP_PERMANENT);
    encode_stg_conflicts(prefix, variables_, GROUP_PERMANENT);

    // Places without a condition get no literal here; `state_assumptions` deals with them.
    marking_literals_.clear();
    std::vector<StgCondition*> conditions;
    for (uint32_t p = 0; p < conditions_by_place_.size(); ++p) {
        if (conditions_by_place_[p].empty())
            continue;
        conditions.clear();
        for (uint32_t c : conditions_by_place_[p])
            conditions.push_back(prefix.conditions[c]);
        marking_literals_.emplace_back(
            p, encode_place_marked(prefix.places[p], conditions, variables_, GROUP_PERMANENT,
                                   POLARITY_BOTH));
    }

    // At most one event of a group can be in C, so the number of groups hit is the size of C. With
    // 4 groups and a bound of 5 the limit holds by itself and no counter is built; with 7 groups
    // the counter has 7 inputs, however many events they hold.
    if (size_groups_.size() > size_bound_) {
        LiteralVector group_literals;
        LiteralVector operands;
        for (const std::vector<uint32_t>& group : size_groups_) {
            operands.clear();
            for (uint32_t f : group)
                operands.push_back(variables_.slot_variable_literal(f));
            LiteralSlot slot;
            formula_.define_gate_literal(slot, GATE_OR, operands, GROUP_PERMANENT, POLARITY_BOTH);
            group_literals.push_back(slot.literal);
        }
        BitVectorEncoder numbers(formula_);
        LiteralVector count = numbers.count_true(group_literals, GROUP_PERMANENT, POLARITY_BOTH);
        numbers.assert_at_most(count, size_bound_, GROUP_PERMANENT);
    }
}

// The clause goes into the group of the current event, so `event_group_` must have been renewed
// first.
void NonLocalCutoffChecker::add_unit(Literal l)
{
    formula_.add_unit_clauses(1, &l, event_group_, false);
}

void NonLocalCutoffChecker::check_event(UnfoldEvent* e)
{
    last_solves_ = 0;
    ++checked_events_;
    // After an error (a failed solve on another worker) the run ends; the
    // remaining items only run out the counter.
    if (run_stopped())
        return;
    Configuration lc;
    scratch_.local_configuration(e, lc);
    // Each event gets the formula afresh: a solver that carried over what it
    // learnt on other events could answer with another configuration, and
    // the prefix would depend on how the batch was shared out.
    encode_prefix();
    // Renewed after the encoding, which resets the formula, and before `state_assumptions`, whose
    // unit clauses go into this group.
    event_group_ = formula_.renew_blocking_group();
    state_assumptions(e, lc);

    Configuration c;
    std::vector<uint8_t> in_c;
    // Each round either returns or excludes at least the C just found, and the prefix has finitely
    // many configurations, so the loop ends.
    for (;;) {
        if (run_stopped())
            return;
        ++last_solves_;
        ++total_solves_;
        SatResult result = formula_.solve_unreported();
        // Unsatisfiable means that no smaller configuration with this state is left, and e stays
        // unmarked by this check.
        if (result != SAT_RESULT_SAT) {
            // A failure ends the run (its status is read after the phase);
            // a worker that fails at the same time as another stays silent.
            if (result != SAT_RESULT_UNSAT && !failure_reported_.exchange(true))
                SatFormula::report_solve_failure(result);
            return;
        }
        c.clear();
        for (const UnfoldEvent* f : events_) {
            if (f->is_cutoff())
                continue;
            // An event without a literal has no value in the model and counts as not in C.
            Literal l = variables_.slot_tables[SLOT_EVENT][f->index].literal;
            if (l != LIT_UNSET && formula_.model_literal_value(l) == SAT_VALUE_TRUE)
                c.push_back(f);
        }
        // The comparison is strict: a C that ranks equal to [e] does not make e a cut-off and is
        // excluded like a larger one.
        if (comparator_(c, lc, net_) < 0) {
            // Maximal events: those that produce no preset condition of
            // another member (C is causally closed).
            in_c.assign(events_.size(), 0);
            for (const UnfoldEvent* f : c)
                in_c[f->index] = 1;
            // A member is marked 1, and 2 once another member consumes one of its conditions. For
            // C = {e1, e2, e3} with e2 after e1 and e3 apart, e1 ends at 2, and e2 and e3 are
            // maximal.
            for (const UnfoldEvent* f : c)
                for (const UnfoldCondition* b : f->preset)
                    if (b->producer != nullptr)
                        in_c[b->producer->index] = 2;
            std::vector<UnfoldEvent*> maximal;
            for (const UnfoldEvent* f : c)
                if (in_c[f->index] == 1)
                    maximal.push_back(events_[f->index]);
            e->set_cutoff_correspondents(maximal);
            return;
        }
        LiteralVector& clause = formula_.clause;
        clause.clear();
        // The clause demands that some member of C be absent, which excludes C and its supersets
        // too. Nothing is lost by that as long as the order ranks a configuration before those
        // that extend it.
        for (const UnfoldEvent* f : c)
            clause.push_back(variables_.slot_variable_literal(f->index).negated());
        formula_.add_normalised_clause(clause, event_group_);
    }
}

StgNonLocalCutoffChecker::StgNonLocalCutoffChecker(const PrefixMirror& mirror,
                                                   const std::vector<UnfoldEvent*>& events,
                                                   const UnfoldNet& net,
                                                   const UnfolderOptions& options,
                                                   std::atomic<bool>& failure_reported)
    : NonLocalCutoffChecker(mirror, events, net, options, failure_reported),
      dummy_cutoffs_(options.dummy_cutoffs != 0)
{
}

void StgNonLocalCutoffChecker::encode_prefix()
{
    // The base part has to come first, because it resets the formula and sets up the variables
    // that the signal literals are built on.
    NonLocalCutoffChecker::encode_prefix();
    signal_literals_ =
        encode_stg_signal_literals(mirror_.prefix(), variables_, GROUP_PERMANENT, POLARITY_BOTH);
}

void StgNonLocalCutoffChecker::state_assumptions(const UnfoldEvent* e, const Configuration& lc)
{
    // The state is kept as its difference from the initial one.
    std::vector<uint8_t> marked(net_.places.size(), 0);
    for (uint32_t p = 0; p < net_.places.size(); ++p)
        marked[p] = net_.places[p].tokens != 0;
    e->state.for_each_place([&](uint32_t p) { marked[p] ^= 1; });
    for (const auto& [place, literal] : marking_literals_) {
        add_unit(marked[place] ? literal : literal.negated());
        // Clearing the places dealt with leaves marked only those that have no literal, for the
        // test after the loop.
        marked[place] = 0;
    }
    // A marked place on which the prefix has no condition: no C.
    if (std::find(marked.begin(), marked.end(), 1) != marked.end())
        add_unit(LIT_FALSE);

    std::vector<uint8_t> flipped(signal_literals_.size(), 0);
    e->state.for_each_signal([&](uint32_t s) {
        if (s < flipped.size())
            flipped[s] = 1;
    });
    // Signals that are not flipped are fixed as well; left open, they would admit a C with a
    // different code.
    for (uint32_t s = 0; s < signal_literals_.size(); ++s)
        add_unit(flipped[s] ? signal_literals_[s] : signal_literals_[s].negated());

    // For a dummy event C is held to a part of [e] that keeps all its non-dummy events in the
    // prefix, so it can differ only by leaving out dummies. With a signal event a and a dummy d
    // before e, C may be {a} or {a, d}.
    if (!dummy_cutoffs_ && net_.transitions[e->transition].dummy) {
        std::vector<uint8_t> in_lc(events_.size(), 0);
        // A candidate e has no index yet and so no entry in `in_lc`.
        for (const UnfoldEvent* f : lc)
            if (f->index != kNoIndex)
                in_lc[f->index] = 1;
        for (const UnfoldEvent* f : events_) {
            if (f->is_cutoff())
                continue;
            Literal l = variables_.slot_variable_literal(f->index);
            if (!in_lc[f->index]) {
                add_unit(l.negated());
            } else if (!net_.transitions[f->transition].dummy) {
                add_unit(l);
            }
        }
    }
}
