#pragma once
// Small operations on the records of an STG prefix and its net: arc
// sorting, cut-off marks, events by signal, neighbours through dummy
// events, and signal and name helpers.
#include <span>
#include <string_view>
#include <vector>

#include "model/prefix.h"
#include "model/stg_net.h"

void sort_event_arcs(StgPrefix& prefix);
void sort_condition_consumers(StgPrefix& prefix);

template <class EventT>
void set_cutoff_unknown(CutoffInfo<EventT>& info)
{
    info.set_state(CUTOFF_UNKNOWN);
}

// Appends, in range order, the events of `signal` (cut-off events only when
// asked) and returns the list.
std::vector<StgEvent*>& events_of_signal(std::span<StgEvent* const> events,
                                         std::vector<StgEvent*>& out, const Signal* signal,
                                         bool include_cutoffs);

// preds: the nearest non-dummy events before e, looking through producers
// that are dummy events; rivals: e unless it is a cut-off, and every
// non-cut-off event competing with e or with one of those dummy events for
// a condition. Both sorted by index, without repetitions. Every dummy event
// is walked once, however many paths lead to it.
void dummy_closure_neighbours(StgEvent* e, std::vector<StgEvent*>& preds,
                              std::vector<StgEvent*>& rivals);

// Appends a new copy of every signal (same index, name, kind and initial
// value); the caller rebases pointers to them.
std::vector<Signal*>& copy_signals(std::span<Signal* const> signals, std::vector<Signal*>& out);

// The first signal named exactly `name`, or `last`.
template <class It>
It find_signal_by_name(It first, It last, std::string_view name)
{
    for (; first != last; ++first)
        if ((*first)->name == name)
            break;
    return first;
}

// A new signal with the next index, appended; sort the signals afterwards.
Signal* add_signal(StgNet& net, std::string_view name, SignalKind kind);

// The first record with the longest name, or `last` for an empty range.
template <class It>
It longest_name(It first, It last)
{
    It best = first;
    for (It it = first; it != last; ++it)
        if ((*it)->name.size() > (*best)->name.size())
            best = it;
    return best;
}

inline StgPlace* condition_place(const StgCondition* condition)
{
    return condition->place;
}
