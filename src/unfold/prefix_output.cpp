#include "unfold/prefix_unfolder.h"

StgPrefix PrefixUnfolder::run_all() {
    run();
    warn_no_non_cutoff_events();
    return take_prefix();
}

StgPrefix PrefixUnfolder::take_prefix() {
    StgPrefix out;
    out.StgNet::move_from(prefix_);
    out.conditions.reserve(conditions_.size());
    out.events.reserve(events_.size());
    for (const UnfoldCondition* c : conditions_) {
        StgCondition* x = new StgCondition;
        x->index = c->index;
        x->place = out.places[c->place];
        x->consumers.reserve(static_cast<uint32_t>(c->consumers.size()));
        out.conditions.push_back(x);
    }
    for (const UnfoldEvent* e : events_) {
        StgEvent* x = new StgEvent;
        x->index = e->index;
        x->transition = out.transitions[e->transition];
        x->sign = static_cast<TransitionSign>(e->sign);
        x->preset.reserve(static_cast<uint32_t>(e->preset.size()));
        x->postset.reserve(static_cast<uint32_t>(e->postset.size()));
        out.events.push_back(x);
    }
    for (const UnfoldEvent* e : events_) {
        StgEvent* x = out.events[e->index];
        for (const UnfoldCondition* c : e->preset) connect_condition_to_event(out.conditions[c->index], x);
        for (const UnfoldCondition* c : e->postset) connect_event_to_condition(x, out.conditions[c->index]);
        if (e->cutoff == CUTOFF_INITIAL) set_cutoff_initial(x->cutoff);
        if (e->cutoff == CUTOFF_SINGLE) set_cutoff_raw(x->cutoff, out.events[e->correspondent->index]);
        if (e->cutoff == CUTOFF_SEVERAL) {
            std::vector<StgEvent*> list;
            for (const UnfoldEvent* f : e->correspondents) list.push_back(out.events[f->index]);
            set_cutoff_correspondents(x->cutoff, list);
        }
    }
    return out;
}
