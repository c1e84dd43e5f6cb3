#pragma once
// The components of a composition in flat tables: each loaded net is
// copied in and can then be released, so that thousands of components
// cost a few arrays instead of one record per node.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/stg_net.h"

// Component c owns the signals [signals_begin[c], signals_begin[c + 1]),
// and likewise places and transitions. Within a component a signal, place
// or transition is named by its index in the loaded net; arcs name places
// that way.
struct ComponentTables {
    std::vector<uint32_t> signals_begin{0}, places_begin{0}, transitions_begin{0};
    // Per component, the local signal index where its outputs and its
    // internal signals begin.
    std::vector<uint32_t> outputs_begin, internals_begin;

    // Signal s (signals_begin[c] + local index): its name is
    // [signal_name_begin[s], signal_name_begin[s + 1]) of `signal_pool`.
    std::string signal_pool;
    std::vector<uint32_t> signal_name_begin{0};
    std::vector<uint8_t> signal_kinds;   // SignalKind
    std::vector<uint8_t> signal_values;  // SignalValue

    // Place names are [name_begin[p], name_begin[p + 1]) of `pool`.
    std::string pool;
    std::vector<uint32_t> place_name_begin{0};
    std::vector<uint32_t> place_tokens;
    // Set by pruning: the place takes no part in the composition.
    std::vector<char> place_pruned;

    // Transition t: local signal index, sign, and the places
    // [arcs_begin[t], postset_begin[t]) before and
    // [postset_begin[t], arcs_begin[t + 1]) after it.
    std::vector<uint32_t> transition_signal;
    std::vector<uint8_t> transition_sign;
    std::vector<uint32_t> arcs_begin{0}, postset_begin;
    std::vector<uint32_t> arcs;

    size_t size() const { return outputs_begin.size(); }
    std::string_view place_name(uint32_t p) const
    {
        return std::string_view(pool).substr(place_name_begin[p],
                                             place_name_begin[p + 1] - place_name_begin[p]);
    }
    size_t signal_count() const { return signal_kinds.size(); }
    std::string_view signal_name(size_t s) const
    {
        return std::string_view(signal_pool)
            .substr(signal_name_begin[s], signal_name_begin[s + 1] - signal_name_begin[s]);
    }
    std::string_view signal_name(size_t component, uint32_t local) const
    {
        return signal_name(signals_begin[component] + local);
    }
    SignalKind signal_kind(size_t component, uint32_t local) const
    {
        return static_cast<SignalKind>(signal_kinds[signals_begin[component] + local]);
    }
    // The signal as a record of its own.
    Signal signal_copy(size_t component, uint32_t local) const;

    // Copies the net in as the next component.
    void append(const StgNet& net);
    // Gives back the room the tables grew beyond their contents.
    void shrink_to_fit();
};

// The nets, in order, as tables.
ComponentTables component_tables_of(const std::vector<StgNet*>& components);
