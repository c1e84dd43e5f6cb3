/*
 * Keeps model records in step with the unfolder's growing lists. The sizes already mirrored tell
 * update where to go on, so both lists may only grow at the end.
 */
#include "unfold/prefix_mirror.h"

#include <algorithm>

PrefixMirror::PrefixMirror(const StgNet& net)
{
    prefix_.StgNet::copy_from(net);
}

void PrefixMirror::update(const std::vector<UnfoldEvent*>& events,
                          const std::vector<UnfoldCondition*>& conditions)
{
    // Conditions come first, because the arcs of the new events look them up by index.
    for (size_t i = prefix_.conditions.size(); i < conditions.size(); ++i) {
        StgCondition* x = new StgCondition;
        x->index = conditions[i]->index;
        x->place = prefix_.places[conditions[i]->place];
        prefix_.conditions.push_back(x);
    }
    std::vector<const UnfoldCondition*> arcs;
    for (size_t i = prefix_.events.size(); i < events.size(); ++i) {
        const UnfoldEvent* e = events[i];
        StgEvent* x = new StgEvent;
        x->index = e->index;
        x->transition = prefix_.transitions[e->transition];
        x->sign = static_cast<TransitionSign>(e->sign);
        prefix_.events.push_back(x);
        // Sorts a copy by condition index, leaving the event's own preset order alone.
        arcs.assign(e->preset.begin(), e->preset.end());
        std::sort(arcs.begin(), arcs.end(), [](const UnfoldCondition* a, const UnfoldCondition* b) {
            return a->index < b->index;
        });
        for (const UnfoldCondition* c : arcs)
            connect_condition_to_event(prefix_.conditions[c->index], x);
        for (const UnfoldCondition* c : e->postset)
            connect_event_to_condition(x, prefix_.conditions[c->index]);
    }
    // Goes over all events, not just the new ones, since one mirrored earlier may have become a
    // cut-off since.
    for (const UnfoldEvent* e : events)
        if (e->is_cutoff() && !prefix_.events[e->index]->cutoff.is_cutoff())
            set_cutoff_raw(prefix_.events[e->index]->cutoff, CUTOFF_UNKNOWN);
}
