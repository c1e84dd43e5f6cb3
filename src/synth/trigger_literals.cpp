// Enabled events looking through the events the task counts as dummy, and
// the literal that a transition of a signal triggers a candidate insertion.
#include <algorithm>
#include <unordered_set>

#include "check/conflict_core.h"
#include "encode/prefix_encoding.h"
#include "encode/stg_configuration_rules.h"
#include "model/conditions_by_place.h"
#include "model/configuration.h"
#include "resolve/instance_events.h"
#include "resolve/transformation_text.h"
#include "runtime/verbosity.h"
#include "runtime/messages.h"
#include "synth/decomposition_task_base.h"
#include "synth/gate_literal.h"

// Gets the literal by handing a one-event range to append_node_literals and taking its first
// output. The configuration rules' dummy predicate goes along, so that enabling is judged through
// dummy events.
Literal DecompositionTaskBase::event_enabled_literal(StgEvent* e, ConfigurationVariables& block,
                                                     int32_t group)
{
    LiteralVector out;
    StgEvent* events[] = {e};
    append_node_literals(std::begin(events), std::end(events), out, group, POLARITY_BOTH, block,
                         configuration_rules().dummy_predicate);
    return out[0];
}

// Joins the enabled literals of the signal's events with an OR. Cut-off events are not filtered
// out, so a signal whose only enabled event is a cut-off still counts as excited.
Literal DecompositionTaskBase::signal_excited_literal(const Signal* s,
                                                      ConfigurationVariables& block, int32_t group)
{
    LiteralVector enabled;
    for (StgEvent* e : model().events)
        if (e->transition->signal == s)
            enabled.push_back(event_enabled_literal(e, block, group));
    return define_gate(formula(), GATE_OR, enabled, group);
}

namespace {

// The vector must be in increasing event index order, as the binary search compares nothing else.
bool contains_event(const std::vector<StgEvent*>& sorted, const StgEvent* e)
{
    return std::binary_search(
        sorted.begin(), sorted.end(), e,
        [](const StgEvent* a, const StgEvent* b) { return a->index < b->index; });
}

}  // namespace

Literal DecompositionTaskBase::trigger_literal(const Signal* s, const SignalInsertion& insertion,
                                               int32_t group)
{
    if (configurations().empty())
        add_configuration_variables();
    return trigger_literal(s, insertion, configurations()[0], group);
}

// Builds an OR of alternatives from two passes: first over the insertion's instances, then over
// the cut-off events of s whose transition is one of its triggers. The result is LIT_UNSET, not a
// usable literal, when s has a cut-off event and a trigger transition is dummy; callers must test
// for it.
Literal DecompositionTaskBase::trigger_literal(const Signal* s, const SignalInsertion& insertion,
                                               ConfigurationVariables& block, int32_t group)
{
    SatFormula& formula = *block.formula;
    LiteralVector alternatives;
    for (const InsertionInstance& instance : insertion_instances(insertion)) {
        std::vector<StgEvent*> sources = insertion_source_events(instance);
        replace_dummy_events_by_predecessors(sources);
        // Maximality is taken after the replacement, since a predecessor may lie in another
        // source's past: if dummy d follows a, and the sources are d and b with a before b,
        // replacing gives a and b, and only b is maximal.
        std::vector<StgEvent*> maximal = maximal_events(sources);
        std::vector<StgEvent*> targets = insertion_target_events(instance, model());
        for (StgEvent* e : maximal) {
            if (e->transition->signal != s)
                continue;
            LiteralVector operands;
            operands.push_back(event_enabled_literal(e, block, group));
            // The other maximal events must already be in C. Those in e's own past are skipped, e
            // included, because asking for e itself would contradict its being enabled. With a and
            // b maximal and e = a, the gate asks for a enabled and b in C.
            const std::vector<StgEvent*>& past = kept_local_configuration(e);
            for (StgEvent* m : maximal)
                if (!contains_event(past, m))
                    operands.push_back(block.slot_variable_literal(m));
            // A target already in C means this instance's insertion point has been passed, so e no
            // longer triggers it.
            for (StgEvent* t : targets)
                if (!t->cutoff.is_cutoff())
                    operands.push_back(block.slot_variable_literal(t).negated());
            alternatives.push_back(define_gate(formula, GATE_AND, operands, group));
        }
    }
    std::vector<StgTransition*> triggers = insertion_visit_a(insertion);
    // R(i) of general insertions: a target event of index i or more is in C.
    LiteralVector target_from;
    auto target_literal_from = [&](uint32_t index) {
        if (target_from.size() == 0) {
            std::vector<Literal> r(model().events.size() + 1, LIT_FALSE);
            // Goes downwards because r[i] builds on r[i + 1], with LIT_FALSE at the end. With five
            // events and targets at 1 and 3, r[4] is false, r[3] stands for event 3, r[2] reuses
            // it and r[1] adds event 1.
            for (size_t i = model().events.size(); i-- > 0;) {
                StgEvent* f = model().events[i];
                bool target = !f->cutoff.is_cutoff() &&
                              std::find(insertion.targets.begin(), insertion.targets.end(),
                                        f->transition) != insertion.targets.end();
                r[i] = target ? define_gate(formula, GATE_OR,
                                            LiteralVector{block.slot_variable_literal(f), r[i + 1]},
                                            group)
                              : r[i + 1];
            }
            for (Literal l : r)
                target_from.push_back(l);
        }
        return target_from[index];
    };
    for (StgEvent* e : model().events) {
        if (!e->cutoff.is_cutoff() || e->transition->signal != s)
            continue;
        for (const StgTransition* t : triggers)
            if (transition_is_dummy(t))
                return LIT_UNSET;
        if (std::find(triggers.begin(), triggers.end(), e->transition) == triggers.end())
            continue;
        // With a single trigger there is no other one to wait for, so e being enabled is enough.
        if (triggers.size() == 1) {
            alternatives.push_back(event_enabled_literal(e, block, group));
            continue;
        }
        if (insertion.kind == INSERT_BEFORE) {
            // D: e and the dummy events maximal in its strict past.
            std::vector<StgEvent*> strict = local_configuration(e);
            strict.erase(std::find(strict.begin(), strict.end(), e));
            // kept must stay in index order, since contains_event searches it below.
            std::vector<StgEvent*> kept = strict;
            remove_maximal_dummy_events(kept);
            std::vector<StgEvent*> d{e};
            for (StgEvent* x : strict)
                if (!contains_event(kept, x))
                    d.push_back(x);
            // Counts how often the events of D take a token from a place or put one there. For a
            // place with at most one token, an even count leaves the marking as in C and an odd
            // one flips it: a place filled by one event of D and emptied by another counts 2.
            std::vector<uint32_t> toggles(model().places.size(), 0);
            for (StgEvent* x : d) {
                for (const StgPlace* p : x->transition->preset)
                    ++toggles[p->index];
                for (const StgPlace* p : x->transition->postset)
                    ++toggles[p->index];
            }
            std::vector<std::vector<StgCondition*>> by_place =
                stg_conditions_by_place(model(), false);
            LiteralVector operands;
            operands.push_back(event_enabled_literal(e, block, group));
            // Asks that each insertion place be marked once D has fired. Places in e's postset
            // need no operand, because e itself marks them.
            for (const StgPlace* u : insertion.places) {
                const auto& post = e->transition->postset;
                if (std::find(post.begin(), post.end(), u) != post.end())
                    continue;
                Literal marked =
                    encode_stg_place_marked(u, by_place[u->index], block, group, POLARITY_BOTH);
                operands.push_back(toggles[u->index] % 2 != 0 ? marked.negated() : marked);
            }
            alternatives.push_back(define_gate(formula, GATE_AND, operands, group));
        } else if (insertion.kind == INSERT_GENERAL) {
            LiteralVector operands;
            for (size_t k = 0; k < insertion.sources.size(); ++k) {
                const StgTransition* a = insertion.sources[k];
                if (a == e->transition)
                    continue;
                LiteralVector occurrences;
                for (StgEvent* f : model().events)
                    if (f->transition == a && !f->cutoff.is_cutoff())
                        occurrences.push_back(
                            define_gate(formula, GATE_AND,
                                        LiteralVector{block.slot_variable_literal(f),
                                                      target_literal_from(f->index)},
                                        group));
                Literal r = define_gate(formula, GATE_OR, occurrences, group);
                if (k < insertion.marks.bit_count && insertion.marks.test(static_cast<uint32_t>(k)))
                    r = define_gate(formula, GATE_OR, LiteralVector{target_literal_from(0), r},
                                    group);
                operands.push_back(r);
            }
            alternatives.push_back(define_gate(formula, GATE_AND, operands, group));
        }
    }
    // One alternative holding is enough. When s triggers nothing the list is empty, and the answer
    // is what define_gate gives for an OR without operands.
    Literal result = define_gate(formula, GATE_OR, alternatives, group);
    print_verbose(7, [&] {
        return format_message(
            "I <=> C is such that C[x> and this x triggers I is %s, where\nx is %s and I is %s",
            result.to_string().c_str(), s->name.c_str(), insertion_text(insertion).c_str());
    });
    return result;
}
