#pragma once
// Random occurrence nets used as their own prefixes (every condition its own
// place, every event its own transition, no cut-offs), and the reachable
// deadlocked markings of such a net by explicit search.
#include <algorithm>
#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "explicit_deadlocks.h"
#include "model/prefix.h"

inline Condition* add_identity_condition(PnPrefix& prefix, bool initial)
{
    auto* place = new Place;
    place->name = "p" + std::to_string(prefix.places.size());
    place->tokens = initial ? 1 : 0;
    add_place(prefix, place);
    auto* c = new Condition;
    c->place = place;
    add_condition(prefix, c);
    return c;
}

inline void add_identity_event(PnPrefix& prefix, const std::vector<Condition*>& preset,
                               uint32_t postset_size)
{
    auto* t = new Transition;
    t->name = "t" + std::to_string(prefix.transitions.size());
    add_transition(prefix, t);
    auto* e = new Event;
    e->transition = t;
    add_event(prefix, e);
    for (Condition* c : preset) {
        connect_condition_to_event(c, e);
        connect_place_to_transition(c->place, t);
    }
    for (uint32_t i = 0; i < postset_size; ++i) {
        Condition* c = add_identity_condition(prefix, false);
        connect_event_to_condition(e, c);
        connect_transition_to_place(t, c->place);
    }
}

// Conditions (initial ones first) and events in causal order; each event
// takes one to three existing conditions and makes up to two new ones.
inline void make_random_occurrence_net(PnPrefix& prefix, uint32_t seed)
{
    std::mt19937 random(seed);
    auto pick = [&random](uint32_t n) { return static_cast<uint32_t>(random() % n); };
    uint32_t initial = 1 + pick(4);
    for (uint32_t i = 0; i < initial; ++i)
        add_identity_condition(prefix, true);
    uint32_t events = 1 + pick(10);
    for (uint32_t k = 0; k < events; ++k) {
        std::vector<Condition*> preset;
        for (uint32_t n = 1 + pick(3); n > 0; --n) {
            Condition* c = prefix.conditions[pick(static_cast<uint32_t>(prefix.conditions.size()))];
            if (std::find(preset.begin(), preset.end(), c) == preset.end())
                preset.push_back(c);
        }
        std::sort(preset.begin(), preset.end(),
                  [](auto* a, auto* b) { return a->index < b->index; });
        add_identity_event(prefix, preset, pick(3));
    }
}

// The deadlocked configurations (sorted event indices) of the net, by a
// search over its reachable states; in an occurrence net a state is the set
// of fired events.
inline std::set<std::vector<uint32_t>> explicit_deadlocks(const PnPrefix& prefix)
{
    return explicit_safe_run_deadlocks(prefix,
                                       [](const Condition* c) { return c->producer == nullptr; });
}
