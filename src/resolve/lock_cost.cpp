// The lock term: one literal per non-dummy signal s, true when s and the
// new signal alternate: at every event of s and at every instance of a
// chosen new transition, the new signal's value relative to s's value is
// the one seen at s's first event.
#include <algorithm>
#include <iterator>

#include "boolean/sat_formula.h"
#include "encode/sums_table.h"
#include "model/configuration.h"
#include "resolve/choice_constraints.h"
#include "resolve/cost_terms.h"
#include "resolve/instance_events.h"
#include "resolve/resolution_task_base.h"

namespace {

// The number of events of each non-dummy signal in the list.
std::vector<uint32_t> signal_event_counts(const StgNet& net, const std::vector<StgEvent*>& events)
{
    std::vector<uint32_t> counts(net.dummies_begin, 0);
    for (const StgEvent* e : events)
        if (!event_is_dummy(e))
            ++counts[e->transition->signal->index];
    return counts;
}

// (reference xor the parity of count) xor value.
Literal relative_value(SumsTable& sums, Literal reference, uint32_t count, Literal value)
{
    Literal x = sums.sum_literal({reference, value});
    return (count & 1) != 0 ? x.negated() : x;
}

struct SignalEvent {
    StgEvent* event;
    uint32_t count;            // events of the signal in the local configuration
    bool parity;               // the new signal's parity at it against the reference, when locked
    LiteralVector candidates;  // the selections whose XOR is the new signal's parity there
    EventClosure local;
};

// For consecutive events e1, e2 of s (e1 in the local configuration of e2,
// one event of s fewer) whose locked parities differ, the new signal
// changes between them: s is not locked, or a candidate in exactly one of
// the two parity lists is selected.
void add_lock_implications(Literal lock, const std::vector<SignalEvent>& events,
                           std::vector<LiteralVector>& out)
{
    if (lock.is_constant())
        return;
    for (const SignalEvent& later : events)
        for (const SignalEvent& earlier : events) {
            if (earlier.count + 1 != later.count || earlier.parity == later.parity ||
                later.local.count(earlier.event) == 0)
                continue;
            LiteralVector a = earlier.candidates, b = later.candidates;
            std::sort(a.begin(), a.end());
            std::sort(b.begin(), b.end());
            std::vector<Literal> differ;
            std::set_symmetric_difference(a.begin(), a.end(), b.begin(), b.end(),
                                          std::back_inserter(differ));
            LiteralVector clause = {lock.negated()};
            for (Literal l : differ)
                clause.push_back(l);
            out.push_back(clause);
        }
}

}  // namespace

void ResolutionTaskBase::build_lock_literals()
{
    const StgPrefix& prefix = model();
    const uint32_t n = prefix.dummies_begin;
    cost_terms_.lock.clear();
    for (uint32_t s = 0; s < n; ++s)
        cost_terms_.lock.push_back(LIT_UNSET);
    std::vector<Literal> reference(n, LIT_UNSET);
    std::vector<LiteralVector> consistency(n);
    std::vector<std::vector<SignalEvent>> signal_events(n);

    for (StgEvent* e : prefix.events) {
        if (event_is_dummy(e))
            continue;
        const uint32_t s = e->transition->signal->index;
        std::vector<StgEvent*> local = {e};
        EventClosure set = causal_closure(local);
        LiteralVector parity = insertion_parity_literals(*this, local, set);
        const Literal v = sum_literals_.sum_literal(parity);
        const std::vector<uint32_t> counts = signal_event_counts(prefix, local);
        const bool first = reference[s] == LIT_UNSET;
        // Locked: the new signal's parity at e against the reference is
        // fixed, 0 at the reference itself.
        signal_events[s].push_back({e, counts[s], first ? false : (counts[s] & 1) == 0,
                                    std::move(parity), std::move(set)});
        if (first) {
            reference[s] = v;
            continue;
        }
        consistency[s].push_back(relative_value(sum_literals_, reference[s], counts[s], v));
    }
    for (uint32_t s = 0; s < n; ++s)
        if (reference[s] == LIT_UNSET)
            reference[s] = LIT_TRUE;

    const std::vector<SignalInsertion*> candidates = candidate_insertions();
    for (uint32_t i = 0; i < candidates.size(); ++i) {
        std::vector<LiteralVector> at_instances(n);
        for (const InsertionInstance& instance : insertion_instances(*candidates[i])) {
            std::vector<StgEvent*> source = insertion_source_events(instance);
            const EventClosure set = causal_closure(source);
            const Literal v =
                sum_literals_.sum_literal(insertion_parity_literals(*this, source, set));
            const std::vector<uint32_t> counts = signal_event_counts(prefix, source);
            for (uint32_t s = 0; s < n; ++s)
                at_instances[s].push_back(
                    relative_value(sum_literals_, reference[s], counts[s], v));
        }
        const Literal chosen = candidate_literal(i);
        for (uint32_t s = 0; s < n; ++s) {
            if (at_instances[s].empty())
                continue;
            const Literal all =
                define_choice_gate(formula(), GATE_AND, at_instances[s], GROUP_PERMANENT);
            consistency[s].push_back(
                define_choice_gate(formula(), GATE_OR, {chosen.negated(), all}, GROUP_PERMANENT));
        }
    }
    for (uint32_t s = 0; s < n; ++s)
        cost_terms_.lock[s] =
            define_choice_gate(formula(), GATE_AND, consistency[s], GROUP_PERMANENT);
    cost_terms_.lock_implications.clear();
    for (uint32_t s = 0; s < n; ++s)
        add_lock_implications(cost_terms_.lock[s], signal_events[s], cost_terms_.lock_implications);
    if (!add_implied_clauses_)
        return;
    for (LiteralVector clause : cost_terms_.lock_implications)
        formula().add_normalised_clause(clause, GROUP_PERMANENT);
}
