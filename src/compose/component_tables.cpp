/*
 * Packs several nets into flat parallel arrays, so that a component's items are reached by offset
 * instead of by pointer. Each append adds one net's signals, places and transitions, then records
 * the new totals, which are the end of that component and the start of the next. Indices stored
 * inside stay local to their net, and totals must fit 32 bits.
 */
#include "compose/component_tables.h"

void ComponentTables::append(const StgNet& net)
{
    outputs_begin.push_back(net.outputs_begin);
    internals_begin.push_back(net.internals_begin);
    for (const Signal* s : net.signals) {
        // Names are joined without separators and only the end offset is kept: "ab" and "c" as the
        // first names give "abc" with ends 2 and 3.
        signal_pool += s->name;
        signal_name_begin.push_back(static_cast<uint32_t>(signal_pool.size()));
        signal_kinds.push_back(static_cast<uint8_t>(s->kind));
        signal_values.push_back(static_cast<uint8_t>(s->initial_value));
    }
    signals_begin.push_back(static_cast<uint32_t>(signal_kinds.size()));

    for (const StgPlace* p : net.places) {
        pool += p->name;
        place_name_begin.push_back(static_cast<uint32_t>(pool.size()));
        place_tokens.push_back(p->tokens);
        place_pruned.push_back(0);
    }
    places_begin.push_back(static_cast<uint32_t>(place_tokens.size()));

    for (const StgTransition* t : net.transitions) {
        transition_signal.push_back(t->signal->index);
        transition_sign.push_back(static_cast<uint8_t>(t->sign));
        // Preset and postset share one run of arcs. A first transition with 2 preset and 1 postset
        // places records postset_begin 2 and arcs_begin 3.
        for (const StgPlace* p : t->preset)
            arcs.push_back(p->index);
        postset_begin.push_back(static_cast<uint32_t>(arcs.size()));
        for (const StgPlace* p : t->postset)
            arcs.push_back(p->index);
        arcs_begin.push_back(static_cast<uint32_t>(arcs.size()));
    }
    transitions_begin.push_back(static_cast<uint32_t>(transition_sign.size()));
}

Signal ComponentTables::signal_copy(size_t component, uint32_t local) const
{
    // After components of 3 and 2 signals, local signal 1 of component 1 is entry 3 + 1 = 4; the
    // copy keeps the local index 1.
    const size_t s = signals_begin[component] + local;
    Signal copy(std::string(signal_name(s)), static_cast<SignalKind>(signal_kinds[s]));
    copy.initial_value = static_cast<SignalValue>(signal_values[s]);
    copy.index = local;
    return copy;
}

void ComponentTables::shrink_to_fit()
{
    for (std::vector<uint32_t>* v :
         {&signals_begin, &places_begin, &transitions_begin, &outputs_begin, &internals_begin,
          &signal_name_begin, &place_name_begin, &place_tokens, &transition_signal, &arcs_begin,
          &postset_begin, &arcs})
        v->shrink_to_fit();
    signal_pool.shrink_to_fit();
    signal_kinds.shrink_to_fit();
    signal_values.shrink_to_fit();
    pool.shrink_to_fit();
    place_pruned.shrink_to_fit();
    transition_sign.shrink_to_fit();
}

ComponentTables component_tables_of(const std::vector<StgNet*>& components)
{
    ComponentTables tables;
    // A component's number is its position in the input vector.
    for (const StgNet* net : components)
        tables.append(*net);
    return tables;
}
