/*
 * Keeps the flat tables of a composed net and turns them into linked records. The conversion
 * consumes the tables: signals move over first, then places and transitions are created, and arcs
 * are linked last, when both ends exist.
 */
#include "compose/composed_stg.h"

void ArcLists::clear()
{
    // Swapping with fresh vectors gives the memory back, which clear() would not. The leading 0
    // must stay, as the first list begins there.
    std::vector<size_t>{0}.swap(begin);
    std::vector<size_t>().swap(postset_begin);
    std::vector<uint32_t>().swap(nodes);
}

ComposedStg::Name ComposedStg::add_name(std::string_view name)
{
    // An offset stays valid when the buffer grows and moves; a pointer would not.
    const Name n{names.size(), name.size()};
    names += name;
    return n;
}

std::unique_ptr<StgNet> to_stg_net(ComposedStg&& composed)
{
    auto net = std::make_unique<StgNet>();
    net->swap(composed.signals);
    net->places.reserve(composed.place_count());
    for (size_t p = 0; p < composed.place_count(); ++p) {
        StgPlace* place = new StgPlace;
        place->name = composed.place_name(p);
        place->tokens = composed.place_tokens[p];
        add_place(*net, place);
    }
    net->transitions.reserve(composed.transition_count());
    for (size_t t = 0; t < composed.transition_count(); ++t) {
        StgTransition* transition = new StgTransition;
        transition->name = composed.transition_name(t);
        transition->signal = net->signals[composed.transition_signal[t]];
        transition->sign = static_cast<TransitionSign>(composed.transition_sign[t]);
        add_transition(*net, transition);
    }
    // The tables are read by each record's index, so records must be numbered in table order.
    for (StgPlace* p : net->places) {
        for (uint32_t t : composed.place_arcs.preset(p->index))
            p->preset.append(net->transitions[t]);
        for (uint32_t t : composed.place_arcs.postset(p->index))
            p->postset.append(net->transitions[t]);
    }
    for (StgTransition* t : net->transitions) {
        for (uint32_t p : composed.transition_arcs.preset(t->index))
            t->preset.append(net->places[p]);
        for (uint32_t p : composed.transition_arcs.postset(t->index))
            t->postset.append(net->places[p]);
    }
    composed = ComposedStg();
    return net;
}
