#pragma once
// Triggers of a prefix event: the maximal events of its strict causal past,
// optionally looking through events that a predicate skips.
#include <algorithm>
#include <unordered_set>
#include <vector>

#include "model/configuration.h"
#include "model/prefix.h"

// Clears both lists; P = [e] without e. Walking back from e, the producer p
// of a walked event's preset condition that is maximal in P (no event of P
// consumes a condition of p) is a trigger unless `skip` holds for it; a
// skipped p leaves P and is walked in turn. `others` gets e (unless it is a
// cut-off) and the other non-cut-off consumers of the walked events' preset
// conditions. Both lists end sorted by index, without repetitions.
template <class EventT, class Skip>
void prepare_node_set(EventT* e, Skip skip, std::vector<EventT*>& triggers,
                      std::vector<EventT*>& others)
{
    triggers.clear();
    others.clear();
    std::vector<EventT*> past = local_configuration(e);
    std::unordered_set<EventT*> in_past(past.begin(), past.end());
    in_past.erase(e);
    auto maximal = [&in_past](const EventT* p) {
        for (const auto* c : p->postset)
            for (EventT* y : c->consumers)
                if (in_past.count(y))
                    return false;
        return true;
    };
    if (!e->cutoff.is_cutoff())
        others.push_back(e);
    std::vector<EventT*> walk = {e};
    while (!walk.empty()) {
        EventT* x = walk.back();
        walk.pop_back();
        for (auto* c : x->preset) {
            for (EventT* y : c->consumers)
                if (!y->cutoff.is_cutoff())
                    others.push_back(y);
            EventT* p = c->producer;
            if (p == nullptr || !in_past.count(p) || !maximal(p))
                continue;
            if (skip(p)) {
                in_past.erase(p);
                walk.push_back(p);
            } else {
                triggers.push_back(p);
            }
        }
    }
    for (std::vector<EventT*>* list : {&triggers, &others}) {
        std::sort(list->begin(), list->end(), node_index_less<EventT>);
        list->erase(std::unique(list->begin(), list->end()), list->end());
    }
}

// The maximal events of the strict causal past of e.
template <class EventT>
std::vector<EventT*> prefix_event_triggers(EventT* e)
{
    std::vector<EventT*> triggers, others;
    prepare_node_set(
        e, [](const EventT*) { return false; }, triggers, others);
    return triggers;
}
