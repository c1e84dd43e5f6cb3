#pragma once
// Sets of STG transitions: grouping by signal, looking through dummy
// transitions, and the trigger signals of every output and internal signal.
// In-out lists are replaced by results sorted by index without repetitions.
#include <algorithm>
#include <unordered_map>
#include <vector>

#include "model/stg_net.h"

using TransitionList = std::vector<StgTransition*>;

// One list per signal (by signal index) of its transitions in index order;
// without dummies only the `dummies_begin` non-dummy signals get a list.
std::vector<TransitionList> transitions_by_signal(const StgNet& net, bool include_dummies);

// The producers of t's preset places, sorted by index, without repetitions.
TransitionList transition_predecessors(const StgTransition* t);

// The consumers of t's postset places, sorted by index, without repetitions.
TransitionList transition_successors(const StgTransition* t);

// Every dummy is replaced by its predecessors (successors), repeatedly,
// until no dummy is left; the non-dummy transitions stay.
void replace_dummy_transitions_by_predecessors(TransitionList& transitions);
void replace_dummy_transitions_by_successors(TransitionList& transitions);
// The dummy transitions from which a token can flow, through dummies only,
// into a preset place of a listed transition.
void add_dummy_predecessors(TransitionList& transitions);

// A listed transition is an input, or one is reached from the listed
// dummies through dummy transitions.
bool leads_to_input_via_dummies(const TransitionList& transitions);
bool is_input_or_dummy_to_input(StgTransition* t);

// Appends the signal of each transition, in list order.
void signals_of_transitions(const TransitionList& transitions, std::vector<Signal*>& out);

// Moves the non-dummy signals to the front, in order; returns their end.
template <class It>
It remove_dummy_signals(It first, It last)
{
    return std::stable_partition(first, last, [](const Signal* s) { return !signal_is_dummy(s); });
}

// Each output or internal signal with transitions -> its trigger signals,
// sorted by index (inputs and the signal itself may be among them).
std::unordered_map<Signal*, std::vector<Signal*>> trigger_signals(const StgNet& net);
