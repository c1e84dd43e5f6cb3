// Candidates whose new transition would complete later than a critical
// event after it: events on a longest delay path to an input or output
// event, with delays 3 per input, 1 per output or internal, 0 per dummy.
#include <algorithm>

#include "resolve/instance_events.h"
#include "synth/decomposition_task_base.h"

namespace {

uint32_t event_delay(const StgEvent* e)
{
    switch (e->transition->signal->kind) {
    case SIGNAL_INPUT:
        return 3;
    case SIGNAL_DUMMY:
        return 0;
    default:
        return 1;
    }
}

}  // namespace

// A candidate is returned when at least one of its instances pushes a critical target past its
// level.
std::vector<const SignalInsertion*> DecompositionTaskBase::delaying_candidates()
{
    const size_t n = model.events.size();
    std::vector<uint32_t> level(n, 0);
    // Producers must come before their consumers in the event list, since their levels are read
    // here; an event with no producer starts from 0.
    for (const StgEvent* e : model.events) {
        uint32_t l = 0;
        for (const StgCondition* c : e->preset)
            if (c->producer != nullptr)
                l = std::max(l, level[c->producer->index]);
        level[e->index] = l + event_delay(e);
    }
    std::vector<bool> critical(n, false);
    // Walking backwards settles an event's mark before passing it on to its producers.
    for (size_t i = n; i-- > 0;) {
        const StgEvent* e = model.events[i];
        const SignalKind kind = e->transition->signal->kind;
        if (!critical[i] && kind != SIGNAL_INPUT && kind != SIGNAL_OUTPUT)
            continue;
        critical[i] = true;
        // Only producers that determine the level are marked: for an output event after producers
        // at levels 3 and 1, the level is 4 and just the first is critical.
        for (const StgCondition* c : e->preset)
            if (c->producer != nullptr && level[c->producer->index] + event_delay(e) == level[i])
                critical[c->producer->index] = true;
    }
    std::vector<const SignalInsertion*> out;
    for (const SignalInsertion* r : candidate_insertions()) {
        if (r->kind == INSERT_CONCURRENT)
            continue;
        for (const InsertionInstance& instance : insertion_instances(*r)) {
            uint32_t m = 0;
            for (const StgEvent* e : insertion_source_events(instance))
                m = std::max(m, level[e->index]);
            std::vector<StgEvent*> targets = insertion_target_events(instance, model);
            bool delays = std::any_of(targets.begin(), targets.end(), [&](const StgEvent* e) {
                // The new transition itself counts 1. With sources finishing at 3, an output
                // target at level 4 would move to 5 and is delayed; at level 5 it is not.
                return critical[e->index] && m + 1 + event_delay(e) > level[e->index];
            });
            if (delays) {
                out.push_back(r);
                break;
            }
        }
    }
    std::sort(out.begin(), out.end(),
              [](const SignalInsertion* a, const SignalInsertion* b) { return SignalInsertion::less(*a, *b); });
    return out;
}
