#pragma once
// In-place edits of an STG and its prefix shared by the insertion
// appliers: new nodes with unique names at their sorted positions, new
// events and conditions inserted into their lists with renumbering, and
// sorted insertion into and removal from adjacency arrays.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "model/prefix.h"

// The record is inserted at its sorted position (places and transitions by
// name length, then name; signals by kind, then name) under the stem, or the
// stem followed by "/1", "/2", ... (signals: "1", "2", ...) when taken. A
// signal's name is free among all signals, whatever their kind. Every index
// of the list is renumbered.
StgPlace* add_place_to_stg(StgNet& net, const std::string& stem);
StgTransition* add_transition_to_stg(StgNet& net, const std::string& stem);
// A new internal signal; the kind boundaries are brought up to date.
Signal* add_signal_to_stg(StgNet& net, const std::string& stem);

// A new event of x with its sign, not yet in the list.
StgEvent* new_event_of(StgTransition* x);
StgCondition* new_condition_on(StgPlace* p);

// Inserts before the node at `position` (the end appends); every index
// from there on is renumbered.
void insert_event_at(StgPrefix& prefix, uint32_t position, StgEvent* e);
void insert_condition_at(StgPrefix& prefix, uint32_t position, StgCondition* c);
// Position of the first condition with a producer at or after `position`.
uint32_t skip_initial_conditions(const StgPrefix& prefix, uint32_t position);

template <class T>
void insert_sorted(NodeArray<T>& array, T* node)
{
    T** it = std::lower_bound(array.begin(), array.end(), node,
                              [](const T* a, const T* b) { return a->index < b->index; });
    node_array_insert_at(array, static_cast<uint32_t>(it - array.begin()), node);
}

// Removes every entry with the index of a node of `nodes`, keeping the
// order of the rest.
template <class T, class List>
void remove_nodes(NodeArray<T>& array, const List& nodes)
{
    uint32_t kept = 0;
    for (uint32_t i = 0; i < array.size; ++i) {
        T* n = array.items[i];
        bool drop = std::any_of(std::begin(nodes), std::end(nodes),
                                [&](const auto* m) { return m->index == n->index; });
        if (!drop)
            array.items[kept++] = n;
    }
    array.size = kept;
}
