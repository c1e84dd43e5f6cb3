#pragma once
// The walk behind an event's enabled literal through chains of events that
// a predicate selects (dummy events in the STG encodings): the events that
// must be in a configuration and those that must not.
#include <algorithm>
#include <unordered_set>
#include <vector>

#include "model/prefix.h"

template <class EventT, class Predicate>
void collect_enabling_sets(EventT* s, Predicate predicate, std::vector<EventT*>& required,
                           std::vector<EventT*>& excluded)
{
    required.clear();
    excluded.clear();
    if (!s->cutoff.is_cutoff())
        excluded.push_back(s);
    // The local configuration of s without s: the events still below the walk.
    std::unordered_set<EventT*> below;
    std::vector<EventT*> stack{s};
    while (!stack.empty()) {
        EventT* e = stack.back();
        stack.pop_back();
        for (auto* c : e->preset)
            if (c->producer != nullptr && below.insert(c->producer).second)
                stack.push_back(c->producer);
    }
    auto has_successor_below = [&below](const EventT* p) {
        for (auto* c : p->postset)
            for (EventT* f : c->consumers)
                if (below.count(f))
                    return true;
        return false;
    };
    stack.assign(1, s);
    while (!stack.empty()) {
        EventT* e = stack.back();
        stack.pop_back();
        for (auto* c : e->preset) {
            EventT* p = c->producer;
            if (p != nullptr && !has_successor_below(p)) {
                if (predicate(p)) {
                    stack.push_back(p);
                    below.erase(p);
                } else {
                    required.push_back(p);
                }
            }
            for (EventT* f : c->consumers)
                if (!f->cutoff.is_cutoff() && f != e)
                    excluded.push_back(f);
        }
    }
    auto by_index = [](const EventT* a, const EventT* b) { return a->index < b->index; };
    for (auto* list : {&required, &excluded}) {
        std::sort(list->begin(), list->end(), by_index);
        list->erase(std::unique(list->begin(), list->end()), list->end());
    }
}
