#pragma once
#include <cstdint>
#include <vector>

#include "model/prefix.h"

// Condition and event records of the prefix under construction. A record not
// yet in the prefix has index NO_INDEX, so sorting by index puts it last.
constexpr uint32_t NO_INDEX = kNoIndex;

struct UnfoldEvent;

struct UnfoldCondition {
    uint32_t index = NO_INDEX;
    UnfoldEvent* producer = nullptr;  // null for an initial condition
    uint32_t place = 0;
    std::vector<UnfoldEvent*> consumers;
};

// The state reached by a configuration, kept as its difference from the
// initial state so that it costs what the configuration changed: the places
// whose marking differs from the initial marking and the signals whose value
// differs from the initial code, both ascending.
struct UnfoldState {
    std::vector<uint32_t> marking;
    std::vector<uint32_t> code;
    uint32_t hash = 0;
};

bool states_equal(const UnfoldState& a, const UnfoldState& b);

struct UnfoldEvent {
    uint32_t index = NO_INDEX;
    uint32_t transition = 0;
    std::vector<UnfoldCondition*> preset;   // by place index until added
    std::vector<UnfoldCondition*> postset;
    CutoffState cutoff = CUTOFF_NONE;       // CUTOFF_SINGLE names `correspondent`
    UnfoldEvent* correspondent = nullptr;
    std::vector<UnfoldEvent*> correspondents;  // CUTOFF_SEVERAL: maximal events
    uint32_t sign = 2;               // edge code; toggle until checked
    uint32_t depth = 0;              // Foata level: 1 + deepest producer
    uint32_t local_size = 0;         // |[e]|
    uint32_t local_dummies = 0;      // dummy events in [e]
    UnfoldEvent* latest_producer = nullptr;  // producer with greatest index
    UnfoldState state;               // state of [e]

    bool is_cutoff() const { return cutoff != CUTOFF_NONE; }
    void set_cutoff_event(UnfoldEvent* e) {
        cutoff = CUTOFF_SINGLE;
        correspondent = e;
        correspondents.clear();
    }
    void set_cutoff_initial() {
        cutoff = CUTOFF_INITIAL;
        correspondent = nullptr;
        correspondents.clear();
    }
    // The configuration whose maximal events are listed: none is the empty
    // configuration, one is that event's local configuration.
    void set_cutoff_correspondents(const std::vector<UnfoldEvent*>& maximal);
};

// Deletes an event that never entered the prefix, with its postset.
void destroy_candidate(UnfoldEvent* e);
