/*
 * Enumerates the places in a prefix where each insertion can fire. Simple cases are read directly
 * from the conditions of a place or the events of a transition; the others become a SAT formula
 * over configurations, solved repeatedly with each solution blocked until none is left. Two
 * formulas, one over conditions in the final cut and one over maximal events, are built on first
 * use and shared by all insertions of a batch. The results are sorted, so the order of the
 * solver's models does not show.
 */
#include "resolve/instance_search.h"

#include <algorithm>
#include <cassert>

#include "encode/prefix_encoding.h"
#include "encode/stg_configuration_rules.h"
#include "model/configuration.h"
#include "model/conditions_by_place.h"
#include "resolve/node_order.h"
#include "resolve/resolution_task_base.h"
#include "resolve/transformation_text.h"
#include "runtime/verbosity.h"

namespace {

// The instance search always runs on the ZChaff-backed solver with
// restricted branching, whatever the task's solver option says.
constexpr int kSearchSolverKind = 0;

// Clause groups of a search: gate definitions, then the search's clauses.
constexpr size_t kDefinitionGroup = 0;
// Both groups are renewed between searches, while causality and conflict clauses stay in the
// permanent group.
constexpr size_t kClauseGroup = 1;

// Stores the address of k, so the record must outlive the instance; callers pass registered keys.
// The node fields stay empty, which for a concurrent insertion already describes the occurrence on
// the initial token.
InsertionInstance make_instance(const SignalInsertion& k)
{
    InsertionInstance instance;
    instance.kind = k.kind;
    instance.insertion = &k;
    return instance;
}

}  // namespace

// Both indexes are built once from the prefix, which must not change while the search object is in
// use.
InstanceSearch::InstanceSearch(StgPrefix& searched)
    : prefix_(searched),
      conditions_by_place_(stg_conditions_by_place(searched, false)),
      events_by_transition_(::events_by_transition(searched, true))
{
}

InstanceSearch::~InstanceSearch() = default;

const std::vector<StgEvent*>& InstanceSearch::events_of(const StgTransition* t) const
{
    static const std::vector<StgEvent*> none;
    assert(t != nullptr && t->index < events_by_transition_.size());
    // With assertions compiled out, an index outside the table yields an empty list, and the
    // searches then see a transition without events.
    if (t == nullptr || t->index >= events_by_transition_.size())
        return none;
    return events_by_transition_[t->index];
}

const std::vector<StgCondition*>& InstanceSearch::conditions_of(const StgPlace* p) const
{
    static const std::vector<StgCondition*> none;
    assert(p != nullptr && p->index < conditions_by_place_.size());
    if (p == nullptr || p->index >= conditions_by_place_.size())
        return none;
    return conditions_by_place_[p->index];
}

void InstanceSearch::prepare(SearchFormula& search)
{
    // The first call pays for the encoding of causality and conflicts; later calls keep it and
    // throw away only what the previous search added.
    if (!search.built) {
        search.formula = std::make_unique<SatFormula>(kSearchSolverKind, true, false);
        search.block.init_for_stg(prefix_, *search.formula, false);
        encode_stg_causality(prefix_, search.block, GROUP_PERMANENT);
        encode_stg_conflicts(prefix_, search.block, GROUP_PERMANENT);
        // Saved before a search adds literals of its own, so that restoring it leaves just the
        // literals whose meaning is permanent.
        search.saved_tables = search.block.slot_tables;
        search.built = true;
        ++encodings_built_;
        return;
    }
    // Without renewing the groups, the blocking clauses of the previous insertion would hide
    // solutions of the next one.
    SatFormula& f = *search.formula;
    f.groups[kDefinitionGroup] = f.renew_clause_group(f.groups[kDefinitionGroup]);
    f.groups[kClauseGroup] = f.renew_clause_group(f.groups[kClauseGroup]);
    // Literals made by earlier searches lost their definitions with the
    // groups: forget them.
    search.block.slot_tables = search.saved_tables;
}

// Defined in both polarities because the literal is used positively to demand a place and negated
// to block a solution. Valid only between two calls of prepare on this formula.
Literal InstanceSearch::cut_literal(const StgCondition* c)
{
    SearchFormula& s = conditions_search_;
    return encode_condition_in_final_cut(s.block, c, s.formula->groups[kDefinitionGroup],
                                         POLARITY_BOTH);
}

Literal InstanceSearch::occurrence(const StgEvent* e)
{
    return general_search_.block.slot_variable_literal(e);
}

// Cut-off events are left out, so an event followed only by cut-offs counts as maximal in the
// general search.
std::vector<StgEvent*> InstanceSearch::successors(const StgEvent* e) const
{
    std::vector<StgEvent*> out = following_events(e);
    out.erase(std::remove_if(out.begin(), out.end(),
                             [](const StgEvent* y) { return y->cutoff.is_cutoff(); }),
              out.end());
    return out;
}

InsertionInstanceList InstanceSearch::before_instances(const SignalInsertion& k)
{
    InsertionInstanceList out;
    // With a single place, each of its conditions is an instance and no solver is needed.
    if (k.places.size() == 1) {
        for (StgCondition* c : conditions_of(k.places[0])) {
            out.push_back(make_instance(k));
            out.back().conditions = {c};
        }
        return out;
    }
    // When the insertion covers the whole preset of t, the presets of t's events are the
    // combinations wanted, so the solver is skipped here too.
    if (k.places.size() == k.t->preset.size) {
        for (StgEvent* e : events_of(k.t)) {
            out.push_back(make_instance(k));
            out.back().conditions.assign(e->preset.begin(), e->preset.end());
        }
        return out;
    }
    prepare(conditions_search_);
    SatFormula& f = *conditions_search_.formula;
    int32_t clauses = f.groups[kClauseGroup];
    LiteralVector clause;
    // One clause per place: some condition of that place has to be in the final cut. Together they
    // demand a reachable cut that marks all the places.
    for (const StgPlace* p : k.places) {
        clause.clear();
        for (const StgCondition* c : conditions_of(p))
            clause.push_back(cut_literal(c));
        f.add_normalised_clause(clause, clauses);
    }
    while (f.solve()) {
        std::vector<StgCondition*> taken;
        for (const StgPlace* p : k.places)
            for (StgCondition* c : conditions_of(p))
                if (literal_true_in_model(f, cut_literal(c))) {
                    taken.push_back(c);
                    break;
                }
        // Conditions were collected in the order of the places; an instance promises ascending
        // index.
        std::sort(taken.begin(), taken.end(), node_index_less<StgCondition>);
        // Blocks this combination but not its parts. After {c4, c9} the clause is (not c4 or not
        // c9), so {c4, c11} can still be found. Without it the solver could return the same cut
        // forever.
        clause.clear();
        for (const StgCondition* c : taken)
            clause.push_back(cut_literal(c).negated());
        out.push_back(make_instance(k));
        out.back().conditions = std::move(taken);
        f.add_normalised_clause(clause, clauses);
    }
    return out;
}

InsertionInstanceList InstanceSearch::after_instances(const SignalInsertion& k)
{
    InsertionInstanceList out;
    for (StgEvent* e : events_of(k.t))
        if (!e->cutoff.is_cutoff()) {
            out.push_back(make_instance(k));
            out.back().base_event = e;
        }
    return out;
}

InsertionInstanceList InstanceSearch::concurrent_instances(const SignalInsertion& k)
{
    InsertionInstanceList out;
    // The initial token on the insertion's place gives an instance of its own, in addition to
    // those after events of u.
    if (k.marked)
        out.push_back(make_instance(k));
    for (StgEvent* e : events_of(k.u))
        if (!e->cutoff.is_cutoff()) {
            out.push_back(make_instance(k));
            out.back().base_event = e;
        }
    return out;
}

InsertionInstanceList InstanceSearch::general_instances(const SignalInsertion& k)
{
    bool first_use = !general_search_.built;
    prepare(general_search_);
    SatFormula& f = *general_search_.formula;
    // Created once, since the formula is kept between searches. It lets the clauses below say that
    // no target event has occurred.
    if (first_use)
        no_target_literal_ = f.new_frozen_literal(f.restrict_branching);
    int32_t definitions = f.groups[kDefinitionGroup];
    int32_t clauses = f.groups[kClauseGroup];
    Literal no_target = no_target_literal_;
    LiteralVector clause;

    // If the literal holds, no target event is in the configuration. The implication goes one way:
    // when it is false, targets may occur or not.
    for (const StgTransition* d : k.targets)
        for (const StgEvent* x : events_of(d))
            if (!x->cutoff.is_cutoff()) {
                clause.clear();
                clause.push_back(no_target.negated());
                clause.push_back(occurrence(x).negated());
                f.add_normalised_clause(clause, clauses);
            }

    // An event that is not of a source transition may occur only together with a successor, so it
    // cannot be maximal. If it has no successor outside the cut-offs, the clause is a single
    // negated literal and rules the event out.
    for (const StgEvent* x : prefix_.events) {
        if (x->cutoff.is_cutoff() || sorted_nodes_contain(k.sources, x->transition->index))
            continue;
        clause.clear();
        clause.push_back(occurrence(x).negated());
        for (const StgEvent* y : successors(x))
            clause.push_back(occurrence(y));
        f.add_normalised_clause(clause, clauses);
    }

    std::vector<std::pair<StgEvent*, Literal>> candidates;
    for (size_t i = 0; i < k.sources.size(); ++i) {
        LiteralVector maximal;
        for (StgEvent* e : events_of(k.sources[i])) {
            if (e->cutoff.is_cutoff())
                continue;
            // The gate means that e occurs and none of its successors does, so e is maximal. For
            // e5 with successors e7 and e8 it is e5 and not e7 and not e8.
            LiteralVector operands;
            operands.push_back(occurrence(e));
            for (const StgEvent* y : successors(e))
                operands.push_back(occurrence(y).negated());
            LiteralSlot slot;
            f.define_gate_literal(slot, GATE_AND, operands, definitions, POLARITY_BOTH);
            candidates.emplace_back(e, slot.literal);
            maximal.push_back(slot.literal);
        }
        // The bit set may be shorter than the source list; a source beyond its end counts as
        // unmarked.
        bool marked = i < k.marks.bit_count && k.marks.test(static_cast<uint32_t>(i));
        if (!marked) {
            // Without an initial token the source has to supply a maximal event.
            f.add_normalised_clause(maximal, clauses);
        } else {
            LiteralSlot any;
            // A marked source has a maximal event exactly when the no-target literal is false. As
            // the literal is shared, either all marked sources have one or none has; in the second
            // case they rely on their initial tokens and no target may have occurred yet.
            f.define_gate_literal(any, GATE_OR, maximal, definitions, POLARITY_BOTH);
            f.add_equivalence(no_target.negated(), any.literal, clauses);
        }
    }

    InsertionInstanceList out;
    while (f.solve()) {
        std::vector<StgEvent*> sources;
        clause.clear();
        // The blocking clause covers all candidates, not just the maximal ones, so it excludes
        // exactly this set. With e3 and e8 maximal and e5 not, it reads (not g3 or g5 or not g8),
        // and {e3} alone can still be reported.
        for (const auto& [e, g] : candidates) {
            bool maximal = literal_true_in_model(f, g);
            if (maximal)
                sources.push_back(e);
            clause.push_back(maximal ? g.negated() : g);
        }
        std::sort(sources.begin(), sources.end(), node_index_less<StgEvent>);
        // The source list may be empty when all sources are marked; that instance is the
        // occurrence on initial tokens alone.
        out.push_back(make_instance(k));
        out.back().source_events = std::move(sources);
        f.add_normalised_clause(clause, clauses);
    }
    return out;
}

InsertionInstanceList InstanceSearch::instances(const SignalInsertion& k)
{
    switch (k.kind) {
        case INSERT_BEFORE:
            return before_instances(k);
        case INSERT_AFTER:
            return after_instances(k);
        case INSERT_CONCURRENT:
            return concurrent_instances(k);
        default:
            return general_instances(k);
    }
}

// Returns one list per key in the order of the keys, as the registry's batch expects. Sharing one
// search object limits the encodings to two per call, however many keys there are.
std::vector<InsertionInstanceList> report_instances(const std::vector<const SignalInsertion*>& keys,
                                                    StgPrefix& prefix, uint32_t* encodings_built)
{
    std::vector<InsertionInstanceList> lists;
    lists.reserve(keys.size());
    InstanceSearch search(prefix);
    for (const SignalInsertion* k : keys) {
        lists.push_back(search.instances(*k));
        InsertionInstanceList& list = lists.back();
        // The solver finds models in no fixed order; sorting gives the same list for the same set
        // of instances.
        std::sort(list.begin(), list.end(), InsertionInstance::less);
        print_verbose(6, [&] {
            std::string text = "\nInstances of " + insertion_text(*k) + ":";
            for (const InsertionInstance& instance : list)
                text += "\n  " + instance_text(instance);
            return text;
        });
    }
    if (encodings_built != nullptr)
        *encodings_built = search.encodings_built();
    return lists;
}
