/*
 * Copies an STG's places and transitions into the unfolder's flat tables, each node at its own
 * index rather than in listing order, then sorts the arc lists.
 */
#include "model/stg_net.h"
#include "unfold/unfold_net.h"

namespace {

// The indices of the nodes listed, in one allocation of their number.
template <class Node>
void assign_indices(std::vector<uint32_t>& indices, const NodeArray<Node>& nodes)
{
    indices.resize(nodes.size);
    for (uint32_t i = 0; i < nodes.size; ++i)
        indices[i] = nodes[i]->index;
}

}  // namespace

UnfoldNet unfold_net_from_stg(const StgNet& stg)
{
    UnfoldNet net;
    net.signal_count = stg.dummies_begin;
    // Sized before the loop, which writes by index: each place's index must be below the number of
    // places.
    net.places.resize(stg.places.size());
    for (const StgPlace* p : stg.places) {
        UnfoldNet::PlaceInfo& info = net.places[p->index];
        info.name = p->name;
        info.tokens = p->tokens;
        assign_indices(info.preset, p->preset);
        assign_indices(info.postset, p->postset);
    }
    net.transitions.resize(stg.transitions.size());
    for (const StgTransition* t : stg.transitions) {
        UnfoldNet::TransitionInfo& info = net.transitions[t->index];
        info.name = t->name;
        info.dummy = t->signal != nullptr && t->signal->kind == SIGNAL_DUMMY;
        // A dummy gets 0 as a filler; readers must test the dummy flag before using the signal.
        info.signal = t->signal != nullptr && !info.dummy ? t->signal->index : 0;
        assign_indices(info.preset, t->preset);
        assign_indices(info.postset, t->postset);
    }
    net.sort_arcs();
    return net;
}
