#pragma once
// Small merged processes built by hand: conditions given by place and
// depth, events by their preset and postset conditions (each event its own
// transition).
#include <cstdint>
#include <string>
#include <vector>

#include "model/merged_process.h"

struct MpConditionSketch {
    uint32_t place;
    int32_t depth;
    uint32_t tokens;
};

struct MpEventSketch {
    std::vector<uint32_t> preset;
    std::vector<uint32_t> postset;
    bool cutoff = false;
};

// Places p0.. (a place is marked when one of its conditions carries
// tokens), conditions and events in the given order.
inline void build_merged_process(PnMergedProcess& process, uint32_t places,
                                 const std::vector<MpConditionSketch>& conditions,
                                 const std::vector<MpEventSketch>& events)
{
    for (uint32_t i = 0; i < places; ++i) {
        auto* p = new Place;
        p->name = "p";
        p->name += std::to_string(i);
        add_place(process, p);
    }
    for (const MpConditionSketch& sketch : conditions) {
        auto* c = new MpCondition;
        c->place = process.places[sketch.place];
        c->depth = sketch.depth;
        c->tokens = sketch.tokens;
        c->place->tokens += sketch.tokens;
        add_condition(process, c);
    }
    for (const MpEventSketch& sketch : events) {
        auto* t = new Transition;
        t->name = "t";
        t->name += std::to_string(process.transitions.size());
        add_transition(process, t);
        auto* e = new MpEvent;
        e->transition = t;
        e->cutoff = sketch.cutoff;
        add_event(process, e);
        for (uint32_t c : sketch.preset) {
            connect_mp_condition_to_event(process.conditions[c], e);
            connect_place_to_transition(process.conditions[c]->place, t);
        }
        for (uint32_t c : sketch.postset) {
            connect_mp_event_to_condition(e, process.conditions[c]);
            connect_transition_to_place(t, process.conditions[c]->place);
        }
    }
}
