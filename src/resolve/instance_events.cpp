/*
 * Finds the existing events around the new event of an insertion instance by walking the prefix,
 * with one rule per insertion kind. Sources come directly from the instance's fields, while
 * targets are searched through condition consumers, local configurations or a marking walk. The
 * admissibility test builds on the target list and checks whether the new event leads to a given
 * event with only dummies in between. Most set operations here are searches or merges on lists
 * sorted by index, so that order has to be kept.
 */
#include "resolve/instance_events.h"

#include <algorithm>

#include "model/configuration.h"
#include "model/configuration_walker.h"
#include "resolve/node_order.h"

namespace {

using Events = std::vector<StgEvent*>;

// Kind 0: the events of t consuming every condition of the instance.
Events before_targets(const InsertionInstance& instance)
{
    // Starts from the consumers of the first condition that belong to t and drops those that miss
    // a later condition. If c3 is consumed by e4 and e6 of t, and c5 by e6 only, the result is e6.
    // Without conditions the result is empty.
    const StgTransition* t = instance.insertion->t;
    Events out;
    if (instance.conditions.empty())
        return out;
    for (StgEvent* e : instance.conditions[0]->consumers)
        if (e->transition->index == t->index)
            out.push_back(e);
    for (size_t i = 1; i < instance.conditions.size() && !out.empty(); ++i) {
        const auto& consumers = instance.conditions[i]->consumers;
        Events kept;
        for (StgEvent* e : out)
            if (std::find(consumers.begin(), consumers.end(), e) != consumers.end())
                kept.push_back(e);
        out.swap(kept);
    }
    return out;
}

// Kind 1: the consumers of e's postset conditions on the insertion's places.
Events after_targets(const InsertionInstance& instance)
{
    Events out;
    // Consumers are taken whatever their transition is. One event may consume two of these
    // conditions, hence the removal of duplicates afterwards.
    for (const StgCondition* c : instance.base_event->postset)
        if (sorted_nodes_contain(instance.insertion->places, c->place->index))
            out.insert(out.end(), c->consumers.begin(), c->consumers.end());
    sort_unique_nodes(out);
    return out;
}

bool sorted_events_contain(const Events& events, const StgEvent* e)
{
    return sorted_nodes_contain(events, e->index);
}

// Kind 2: the first events of t after the base event (after the initial
// state when there is none).
Events concurrent_targets(const InsertionInstance& instance, const StgPrefix& prefix)
{
    const StgTransition* t = instance.insertion->t;
    StgEvent* e = instance.base_event;
    // The local configuration includes the event itself, so when t and u are the same transition
    // the base event lies in this past and is not taken for a target.
    Events past = e != nullptr ? local_configuration(e) : Events{};
    Events out;
    for (StgEvent* y : prefix.events) {
        if (y->transition->index != t->index || sorted_events_contain(past, y))
            continue;
        Events local = local_configuration(y);
        // y has to follow the base event causally; an event of t that is concurrent or in conflict
        // with it is dropped.
        if (e != nullptr && !sorted_events_contain(local, e))
            continue;
        local.pop_back();  // y itself, the greatest index
        bool behind_other = false;
        // Another event of t before y, but outside the base event's past, makes y a later firing.
        // If e7 and then e9 are events of t behind the base event, e9 has e7 in its past and only
        // e7 is kept.
        for (const StgEvent* x : local)
            if (x->transition->index == t->index && !sorted_events_contain(past, x)) {
                behind_other = true;
                break;
            }
        if (!behind_other)
            out.push_back(y);
    }
    return out;
}

// Kind 3: the target events in the future of E that follow no other target
// event outside [E]. Without source events (the occurrence on initial
// tokens alone) the future of E is the whole prefix: the target events
// with no other target event in their past.
Events general_targets(const InsertionInstance& instance, const StgPrefix& prefix)
{
    const auto& targets = instance.insertion->targets;
    const Events& sources = instance.source_events;
    auto is_target = [&](const StgEvent* y) {
        return sorted_nodes_contain(targets, y->transition->index);
    };
    // The sources and their past are marked first, so target events inside [E] are neither
    // reported nor used to exclude others.
    ConfigurationWalker walker(prefix);
    walker.push_events(sources.data(), sources.data() + sources.size());
    walker.close_past();
    // Excluding the future of a target removes the targets behind it. The target itself stays
    // unmarked, because only its postset is pushed.
    for (StgEvent* y : prefix.events)
        if (walker.event_marks[y->index] == 0 && is_target(y)) {
            walker.push_conditions(y->postset);
            walker.exclude_future();
        }
    if (sources.empty()) {
        Events out;
        for (StgEvent* y : prefix.events)
            if (walker.event_marks[y->index] == 0 && is_target(y))
                out.push_back(y);
        return out;
    }
    // The second pass gets a level of its own, so that its marks can be told apart from those of
    // the first.
    if (!walker.open_level())
        return {};
    for (StgEvent* e : sources)
        walker.push_conditions(e->postset);
    walker.exclude_future();
    // Events excluded at a level carry its negated number, for example -2 at level 2. This mark
    // therefore selects events that follow a source and were not already marked by the first pass.
    const int16_t mark = static_cast<int16_t>(-static_cast<int32_t>(walker.level()));
    Events out;
    for (StgEvent* y : prefix.events)
        if (walker.event_marks[y->index] == mark && is_target(y))
            out.push_back(y);
    return out;
}

}  // namespace

std::vector<StgEvent*> insertion_source_events(const InsertionInstance& instance)
{
    Events out;
    switch (instance.kind) {
        case INSERT_BEFORE:
            // An initial condition has no producer and contributes no source event, so the result
            // can be empty. One event may have produced several of the conditions and must be
            // listed once.
            for (const StgCondition* c : instance.conditions)
                if (c->producer != nullptr &&
                    sorted_nodes_contain(instance.insertion->places, c->place->index))
                    out.push_back(c->producer);
            sort_unique_nodes(out);
            break;
        case INSERT_AFTER:
            out.push_back(instance.base_event);
            break;
        case INSERT_CONCURRENT:
            if (instance.base_event != nullptr)
                out.push_back(instance.base_event);
            break;
        default:
            out = instance.source_events;
            break;
    }
    return out;
}

std::vector<StgEvent*> insertion_target_events(const InsertionInstance& instance,
                                               const StgPrefix& prefix)
{
    switch (instance.kind) {
        case INSERT_BEFORE:
            return before_targets(instance);
        case INSERT_AFTER:
            return after_targets(instance);
        case INSERT_CONCURRENT:
            return concurrent_targets(instance, prefix);
        default:
            return general_targets(instance, prefix);
    }
}

std::vector<StgEvent*> insertion_extra_nodes(const InsertionInstance& instance)
{
    Events out;
    if (instance.kind != INSERT_BEFORE)
        return out;
    std::vector<StgCondition*> conditions = instance.conditions;
    sort_unique_nodes(conditions);
    for (const StgCondition* c : conditions)
        out.insert(out.end(), c->consumers.begin(), c->consumers.end());
    sort_unique_nodes(out);
    const StgTransition* t = instance.insertion->t;
    // Events of t that take all the conditions are targets of the insertion, not extra consumers.
    // An event of t that takes only some of them stays in the list, like the events of other
    // transitions.
    out.erase(std::remove_if(out.begin(), out.end(),
                             [&](const StgEvent* e) {
                                 return e->transition->index == t->index &&
                                        sorted_nodes_include(e->preset, conditions);
                             }),
              out.end());
    return out;
}

bool concurrency_reduction_admissible(const InsertionInstance& instance, StgEvent* y,
                                      StgPrefix& prefix)
{
    Events targets = insertion_target_events(instance, prefix);
    if (targets.empty())
        return false;
    if (sorted_events_contain(targets, y))
        return true;
    // y is not a direct target here, so it can only be reached through dummies; without a dummy
    // among the targets the answer is no.
    if (std::none_of(targets.begin(), targets.end(),
                     [](const StgEvent* e) { return event_is_dummy(e); }))
        return false;
    // Some target has to lie in y's past, otherwise the new event does not lead to y.
    Events past = local_configuration(y);
    if (!sorted_nodes_intersect(past.begin(), past.end(), targets.begin(), targets.end()))
        return false;
    // The closure adds the past of the targets, which is exempt from the dummy test. With target
    // e4, y = e9 and y's past {e1, e4, e7, e9}, where e1 precedes e4, only e7 has to be a dummy.
    Events closure = targets;
    causal_closure(closure);
    // y itself is what the new event precedes: only the events between
    // the targets and y must be dummies.
    for (const StgEvent* x : past)
        if (x != y && !sorted_events_contain(closure, x) && !event_is_dummy(x))
            return false;
    return true;
}
