// The delay term: chosen insertions whose new transition would complete
// after a critical event that it precedes.
#include <algorithm>

#include "model/stg_transition_utils.h"
#include "resolve/cost_terms.h"
#include "resolve/insertion_relations.h"
#include "resolve/instance_events.h"
#include "resolve/resolution_task_base.h"

uint32_t event_delay(const StgEvent* e)
{
    switch (e->transition->signal->kind) {
        case SIGNAL_INPUT:
            return 3;
        case SIGNAL_OUTPUT:
        case SIGNAL_INTERNAL:
            return 1;
        case SIGNAL_DUMMY:
            break;
    }
    return 0;
}

// A longest-path computation in one forward pass. An input event with no producers gets level 3;
// an output event after it gets 3 + 1 = 4. With producers at levels 3 and 4, an output event takes
// the larger and gets 5.
std::vector<uint32_t> event_levels(const StgPrefix& prefix)
{
    // Event indices grow along causality: producers come first.
    std::vector<uint32_t> levels(prefix.events.size(), 0);
    for (const StgEvent* e : prefix.events) {
        uint32_t level = 0;
        for (const StgCondition* c : e->preset)
            if (c->producer != nullptr)
                level = std::max(level, levels[c->producer->index]);
        levels[e->index] = level + event_delay(e);
    }
    return levels;
}

// Walks the events from last to first, so a producer marked by one of its consumers is still to be
// visited and can pass the mark on to its own producers.
CriticalEvents critical_events(const StgPrefix& prefix, const std::vector<uint32_t>& levels)
{
    CriticalEvents critical;
    critical.members = BitVector(static_cast<uint32_t>(prefix.events.size()));
    auto add = [&](StgEvent* e) {
        if (!critical.members.test(e->index)) {
            critical.members.set(e->index);
            critical.list.push_back(e);
        }
    };
    for (size_t i = prefix.events.size(); i-- > 0;) {
        StgEvent* e = prefix.events[i];
        const SignalKind kind = e->transition->signal->kind;
        // Internal and dummy events count only if a later event has marked them.
        if (!critical.members.test(e->index) && kind != SIGNAL_INPUT && kind != SIGNAL_OUTPUT)
            continue;
        add(e);
        for (const StgCondition* c : e->preset) {
            StgEvent* p = c->producer;
            // Only a producer that determines e's level is on a longest path. For an output event
            // at level 5, a producer at level 4 qualifies (4 + 1 = 5), one at level 3 has slack
            // and does not.
            if (p != nullptr && levels[p->index] + event_delay(e) == levels[e->index])
                add(p);
        }
    }
    return critical;
}

bool insertion_delays_event(const std::vector<uint32_t>& levels, const CriticalEvents& critical,
                            uint32_t level, const StgEvent* e)
{
    // For a critical output event at level 5, a new transition completing at level 5 delays it (5
    // + 1 > 5), while one completing at level 4 fits in unnoticed.
    return critical.members.test(e->index) && level + event_delay(e) > levels[e->index];
}

// Gathers the candidate records, not their literals, that delay a critical event in at least one
// instance. Concurrent insertions are left out.
void ResolutionTaskBase::collect_candidate_literals(std::vector<SignalInsertion*>& result)
{
    result.clear();
    const std::vector<uint32_t> levels = event_levels(model());
    const CriticalEvents critical = critical_events(model(), levels);
    for (SignalInsertion* c : candidate_insertions()) {
        if (c->kind == INSERT_CONCURRENT)
            continue;
        for (const InsertionInstance& instance : insertion_instances(*c)) {
            uint32_t m = 0;
            // The new transition fires after its latest source and is given a delay of 1, hence m
            // + 1 below. Sources at levels 3 and 4 make it complete at level 5.
            for (const StgEvent* s : insertion_source_events(instance))
                m = std::max(m, levels[s->index]);
            const std::vector<StgEvent*> targets = insertion_target_events(instance, model());
            const bool delays = std::any_of(targets.begin(), targets.end(), [&](const StgEvent* e) {
                return insertion_delays_event(levels, critical, m + 1, e);
            });
            if (delays) {
                result.push_back(c);
                // One delaying instance is enough; stopping here also keeps the candidate from
                // being listed twice.
                break;
            }
        }
    }
    std::sort(result.begin(), result.end(), transformation_ptr_less);
}

// Turns the delaying records back into selection literals. candidate_literal needs a position in
// the candidate list, so positions are sorted instead of the list, and both sequences are then
// walked in the same order.
void ResolutionTaskBase::build_delay_literals()
{
    cost_terms_.delay.clear();
    std::vector<SignalInsertion*> delaying;
    collect_candidate_literals(delaying);
    std::vector<SignalInsertion*> order = candidate_insertions();
    std::vector<uint32_t> position(order.size());
    for (uint32_t i = 0; i < position.size(); ++i)
        position[i] = i;
    std::sort(position.begin(), position.end(),
              [&](uint32_t a, uint32_t b) { return transformation_ptr_less(order[a], order[b]); });
    // Both walks follow the transformation order.
    size_t k = 0;
    for (uint32_t i : position) {
        // Skips records that sort before the current candidate. After a match k stays where it is,
        // and the next round moves it on.
        while (k < delaying.size() && transformation_ptr_less(delaying[k], order[i]))
            ++k;
        if (k < delaying.size() && delaying[k] == order[i])
            cost_terms_.delay.push_back(candidate_literal(i));
    }
}

// A dummy transition is no signal edge, so the transitions before it stand in as the ones that
// trigger the new signal.
std::vector<StgTransition*> insertion_source_side(const SignalInsertion& r)
{
    std::vector<StgTransition*> side = insertion_visit_a(r);
    replace_dummy_transitions_by_predecessors(side);
    return side;
}

// The mirror image: here dummies give way to the transitions after them, which the new signal
// would trigger.
std::vector<StgTransition*> insertion_target_side(const SignalInsertion& r)
{
    std::vector<StgTransition*> side = insertion_visit_b(r);
    replace_dummy_transitions_by_successors(side);
    return side;
}
