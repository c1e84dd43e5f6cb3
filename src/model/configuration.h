#pragma once
// Operations on configurations of prefixes: closures, local configurations,
// groupings of events, dummy elimination, final markings, signal codes,
// enabled events and the USC/CSC conflict tests.
#include <algorithm>
#include <span>
#include <string>
#include <unordered_set>
#include <vector>

#include "model/bit_vector.h"
#include "model/prefix.h"

// Replaces `events` by its causal closure, sorted by index without
// repetitions, and returns the same events as a set. Iterative: deep
// prefixes do not exhaust the call stack.
template <class EventT>
std::unordered_set<EventT*> causal_closure(std::vector<EventT*>& events)
{
    std::vector<EventT*> stack;
    stack.swap(events);
    std::unordered_set<EventT*> closure;
    while (!stack.empty()) {
        EventT* e = stack.back();
        stack.pop_back();
        if (!closure.insert(e).second)
            continue;
        events.push_back(e);
        for (auto* c : e->preset)
            if (c->producer != nullptr)
                stack.push_back(c->producer);
    }
    std::sort(events.begin(), events.end(), node_index_less<EventT>);
    return closure;
}

// [e]: the event and its causal past, sorted by index.
template <class EventT>
std::vector<EventT*> local_configuration(EventT* e)
{
    std::vector<EventT*> events = {e};
    causal_closure(events);
    return events;
}

// Both ranges sorted by index: true when they share a node.
template <class ItA, class ItB>
bool sorted_nodes_intersect(ItA a, ItA a_end, ItB b, ItB b_end)
{
    while (a != a_end && b != b_end) {
        if ((*a)->index < (*b)->index)
            ++a;
        else if ((*b)->index < (*a)->index)
            ++b;
        else
            return true;
    }
    return false;
}

// The consumers of e's postset conditions, sorted by index, without
// repetitions (cut-offs included).
template <class EventT>
std::vector<EventT*> following_events(const EventT* e)
{
    std::vector<EventT*> out;
    for (const auto* c : e->postset)
        for (EventT* y : c->consumers)
            out.push_back(y);
    std::sort(out.begin(), out.end(), node_index_less<EventT>);
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// One list per transition (by transition index) / per non-dummy signal (by
// signal index) of its events in index order; cut-offs only when asked.
std::vector<std::vector<StgEvent*>> events_by_transition(const StgPrefix& prefix,
                                                         bool include_cutoffs);
std::vector<std::vector<StgEvent*>> events_by_signal(const StgPrefix& prefix, bool include_cutoffs);

// Dummy events are replaced by the producers of their preset conditions,
// repeatedly, until none is left; sorted by index, without repetitions.
void replace_dummy_events_by_predecessors(std::vector<StgEvent*>& events);
// `events` sorted by index: removes, from the highest index down, every
// dummy event none of whose following events is still in the list.
void remove_maximal_dummy_events(std::vector<StgEvent*>& events);

// `dummies_begin` bits: bit i set when signal i occurs an odd number of
// times in the configuration.
BitVector signal_code(const StgPrefix& prefix, std::span<StgEvent* const> events);

// The places of the final cut, sorted by index. Two conditions of one
// place in the cut mean the net is not safe: reported, then the program
// ends at once with the current exit status.
std::vector<StgPlace*> final_marking(const StgPrefix& prefix, std::span<StgEvent* const> events);

struct ConfigurationState {
    std::vector<StgPlace*> marking;  // sorted by place index
    BitVector code;                  // over the non-dummy signals
};

ConfigurationState configuration_state(const StgPrefix& prefix, std::span<StgEvent* const> events);

// The events' transition names in list order, joined by ", ".
std::string format_event_labels(std::span<StgEvent* const> events);
std::string not_safe_message(const std::string& place_name, const std::string& trace);

// Events of non-dummy signals enabled after the configuration, looking
// through dummy events, in index order.
std::vector<StgEvent*> enabled_events_after(const StgPrefix& prefix,
                                            std::span<StgEvent* const> configuration);
// The output and internal signals of those events, sorted with
// signal_less, one entry per enabled event.
std::vector<Signal*> enabled_local_signals(const StgPrefix& prefix,
                                           std::span<StgEvent* const> configuration);

// Equal codes and different final markings.
bool is_usc_conflict(const StgPrefix& prefix, std::span<StgEvent* const> c1,
                     std::span<StgEvent* const> c2);
// Equal codes and different enabled output/internal signals.
bool is_csc_conflict(const StgPrefix& prefix, std::span<StgEvent* const> c1,
                     std::span<StgEvent* const> c2);
