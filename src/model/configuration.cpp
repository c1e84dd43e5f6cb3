/*
 * Groups the events of a prefix, removes dummies from event lists, and compares configurations by
 * what they reach. A configuration comes in as a plain span of events and is reduced to a signal
 * code, a final marking or a list of enabled output and internal signals. The two conflict tests
 * at the end combine these results; markings and signal lists are sorted first, so plain vector
 * equality can compare them. Nothing is cached between calls, so each test recomputes its inputs
 * from the prefix.
 */
#include "model/configuration.h"

#include <cstdlib>

#include "runtime/exit_status.h"
#include "runtime/messages.h"
#include "model/prefix_records.h"

std::vector<std::vector<StgEvent*>> events_by_transition(const StgPrefix& prefix,
                                                         bool include_cutoffs)
{
    std::vector<std::vector<StgEvent*>> lists(prefix.transitions.size());
    for (StgEvent* e : prefix.events)
        if (include_cutoffs || !e->cutoff.is_cutoff())
            lists[e->transition->index].push_back(e);
    return lists;
}

std::vector<std::vector<StgEvent*>> events_by_signal(const StgPrefix& prefix, bool include_cutoffs)
{
    // Signals below dummies_begin are the non-dummy ones, so the dummy filter in the loop also
    // keeps the list index in range.
    std::vector<std::vector<StgEvent*>> lists(prefix.dummies_begin);
    for (StgEvent* e : prefix.events)
        if (!event_is_dummy(e) && (include_cutoffs || !e->cutoff.is_cutoff()))
            lists[e->transition->signal->index].push_back(e);
    return lists;
}

void replace_dummy_events_by_predecessors(std::vector<StgEvent*>& events)
{
    std::unordered_set<StgEvent*> seen(events.begin(), events.end());
    // The list grows while it is scanned, so the loop goes by position: push_back may reallocate
    // and would invalidate an iterator. If dummy 5 has producers 3 and 4, and 3 is a dummy with
    // producer 1, then 3, 4 and 1 are appended in turn and the result is 1, 4. A dummy whose
    // conditions have no producer simply disappears.
    for (size_t i = 0; i < events.size(); ++i) {
        StgEvent* e = events[i];
        if (!event_is_dummy(e))
            continue;
        for (StgCondition* c : e->preset)
            if (c->producer != nullptr && seen.insert(c->producer).second)
                events.push_back(c->producer);
    }
    std::erase_if(events, [](StgEvent* e) { return event_is_dummy(e); });
    std::sort(events.begin(), events.end(), node_index_less<StgEvent>);
    // `seen` stops repeated appends only; repeats already present in the input are dropped here.
    events.erase(std::unique(events.begin(), events.end()), events.end());
}

void remove_maximal_dummy_events(std::vector<StgEvent*>& events)
{
    std::unordered_set<StgEvent*> members(events.begin(), events.end());
    // Going down means that an event's followers are decided before the event itself. With dummies
    // 4 and 7, where 7 follows 4 and nothing follows 7, erasing 7 first lets 4 go too.
    for (size_t i = events.size(); i-- > 0;) {
        StgEvent* e = events[i];
        if (!event_is_dummy(e))
            continue;
        bool followed = false;
        for (const StgCondition* c : e->postset)
            for (StgEvent* y : c->consumers)
                if (members.count(y))
                    followed = true;
        if (!followed)
            members.erase(e);
    }
    std::erase_if(events, [&](StgEvent* e) { return !members.count(e); });
}

BitVector signal_code(const StgPrefix& prefix, std::span<StgEvent* const> events)
{
    BitVector code(prefix.dummies_begin);
    for (const StgEvent* e : events)
        if (!event_is_dummy(e))
            code.flip(e->transition->signal->index);
    return code;
}

std::string format_event_labels(std::span<StgEvent* const> events)
{
    std::string text;
    for (size_t i = 0; i < events.size(); ++i) {
        if (i > 0)
            text += ", ";
        text += events[i]->transition->name;
    }
    return text;
}

std::string not_safe_message(const std::string& place_name, const std::string& trace)
{
    return "the net is not safe, place " + place_name + "; trace:\n" + trace;
}

std::vector<StgPlace*> final_marking(const StgPrefix& prefix, std::span<StgEvent* const> events)
{
    std::vector<StgPlace*> marking;
    for (const StgCondition* c : stg_configuration_cut(prefix, events))
        marking.push_back(c->place);
    // Sorting brings equal places together for adjacent_find and lets is_usc_conflict compare
    // markings as vectors.
    std::sort(marking.begin(), marking.end(), node_index_less<StgPlace>);
    auto repeated = std::adjacent_find(marking.begin(), marking.end());
    if (repeated != marking.end()) {
        report_fatal_and_exit(not_safe_message((*repeated)->name, format_event_labels(events)));
    }
    return marking;
}

ConfigurationState configuration_state(const StgPrefix& prefix, std::span<StgEvent* const> events)
{
    return {final_marking(prefix, events), signal_code(prefix, events)};
}

std::vector<StgEvent*> enabled_events_after(const StgPrefix& prefix,
                                            std::span<StgEvent* const> configuration)
{
    std::vector<char> in_configuration(prefix.events.size(), 0);
    for (const StgEvent* e : configuration)
        in_configuration[e->index] = 1;
    auto in_c = [&](const StgEvent* e) { return in_configuration[e->index] != 0; };
    std::vector<StgEvent*> enabled, preds, rivals;
    for (StgEvent* e : prefix.events) {
        if (in_c(e) || event_is_dummy(e))
            continue;
        dummy_closure_neighbours(e, preds, rivals);
        // All preds must be inside the configuration and no rival may be. An event without preds
        // passes the first test, since all_of is true on an empty range.
        if (std::all_of(preds.begin(), preds.end(), in_c) &&
            std::none_of(rivals.begin(), rivals.end(), in_c))
            enabled.push_back(e);
    }
    return enabled;
}

std::vector<Signal*> enabled_local_signals(const StgPrefix& prefix,
                                           std::span<StgEvent* const> configuration)
{
    std::vector<Signal*> signals;
    for (const StgEvent* e : enabled_events_after(prefix, configuration)) {
        Signal* s = e->transition->signal;
        if (s->kind == SIGNAL_OUTPUT || s->kind == SIGNAL_INTERNAL)
            signals.push_back(s);
    }
    std::stable_sort(signals.begin(), signals.end(), signal_less);
    return signals;
}

bool is_usc_conflict(const StgPrefix& prefix, std::span<StgEvent* const> c1,
                     std::span<StgEvent* const> c2)
{
    // The codes are compared first, so the markings, and with them the check that can end the
    // program, are computed only when the codes are equal.
    return signal_code(prefix, c1) == signal_code(prefix, c2) &&
           final_marking(prefix, c1) != final_marking(prefix, c2);
}

bool is_csc_conflict(const StgPrefix& prefix, std::span<StgEvent* const> c1,
                     std::span<StgEvent* const> c2)
{
    return signal_code(prefix, c1) == signal_code(prefix, c2) &&
           enabled_local_signals(prefix, c1) != enabled_local_signals(prefix, c2);
}
