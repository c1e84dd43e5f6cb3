#pragma once
// Small merged processes built by hand: conditions given by place and
// depth, events by their preset and postset conditions (each event its own
// transition, named after the event), and random occurrence nets copied
// into merged processes.
#include <cstdint>
#include <string>
#include <vector>

#include "model/merged_process.h"
#include "model/prefix.h"

struct MpConditionSpec {
    uint32_t place;
    int32_t depth;
    uint32_t tokens;
};

struct MpEventSpec {
    std::vector<uint32_t> preset;
    std::vector<uint32_t> postset;
    bool cutoff = false;
};

// Places p0.. (a place is marked when one of its conditions carries
// tokens), conditions and events in the given order.
inline void build_merged_process(PnMergedProcess& process, uint32_t places,
                                 const std::vector<MpConditionSpec>& conditions,
                                 const std::vector<MpEventSpec>& events)
{
    for (uint32_t i = 0; i < places; ++i) {
        auto* p = new Place;
        p->name = "p" + std::to_string(i);
        add_place(process, p);
    }
    for (const MpConditionSpec& spec : conditions) {
        auto* c = new MpCondition;
        c->place = process.places[spec.place];
        c->depth = spec.depth;
        c->tokens = spec.tokens;
        c->place->tokens += spec.tokens;
        add_condition(process, c);
    }
    for (const MpEventSpec& spec : events) {
        auto* t = new Transition;
        t->name = "t" + std::to_string(process.transitions.size());
        add_transition(process, t);
        auto* e = new MpEvent;
        e->transition = t;
        e->cutoff = spec.cutoff;
        add_event(process, e);
        for (uint32_t c : spec.preset) {
            connect_mp_condition_to_event(process.conditions[c], e);
            connect_place_to_transition(process.conditions[c]->place, t);
        }
        for (uint32_t c : spec.postset) {
            connect_mp_event_to_condition(e, process.conditions[c]);
            connect_transition_to_place(t, process.conditions[c]->place);
        }
    }
}

// The occurrence net as a merged process: every condition at depth 1 of its
// own place, initial conditions with one token.
inline void merged_copy_of_occurrence_net(PnMergedProcess& process, const PnPrefix& prefix)
{
    std::vector<MpConditionSpec> conditions;
    for (const Condition* c : prefix.conditions)
        conditions.push_back({c->place->index, 1, c->producer == nullptr ? 1u : 0u});
    std::vector<MpEventSpec> events;
    for (const Event* e : prefix.events) {
        MpEventSpec spec;
        for (const Condition* c : e->preset)
            spec.preset.push_back(c->index);
        for (const Condition* c : e->postset)
            spec.postset.push_back(c->index);
        events.push_back(spec);
    }
    build_merged_process(process, static_cast<uint32_t>(prefix.places.size()), conditions, events);
}
