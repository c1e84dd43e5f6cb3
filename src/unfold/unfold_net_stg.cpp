#include "model/stg_net.h"
#include "unfold/unfold_net.h"

UnfoldNet unfold_net_from_stg(const StgNet& stg) {
    UnfoldNet net;
    net.signal_count = stg.dummies_begin;
    net.places.resize(stg.places.size());
    for (const StgPlace* p : stg.places) {
        UnfoldNet::PlaceInfo& info = net.places[p->index];
        info.name = p->name;
        info.tokens = p->tokens;
        for (const StgTransition* t : p->preset) info.preset.push_back(t->index);
        for (const StgTransition* t : p->postset) info.postset.push_back(t->index);
    }
    net.transitions.resize(stg.transitions.size());
    for (const StgTransition* t : stg.transitions) {
        UnfoldNet::TransitionInfo& info = net.transitions[t->index];
        info.name = t->name;
        info.dummy = t->signal != nullptr && t->signal->kind == SIGNAL_DUMMY;
        info.signal = t->signal != nullptr && !info.dummy ? t->signal->index : 0;
        for (const StgPlace* p : t->preset) info.preset.push_back(p->index);
        for (const StgPlace* p : t->postset) info.postset.push_back(p->index);
    }
    net.sort_arcs();
    return net;
}
