#pragma once
// The cost terms that depend on how the chosen insertions meet the STG:
// delay of critical events, trigger counts (logic complexity) and the
// signals locked with the new signal, as literals over the selection
// literals of the candidates.
#include <cstdint>
#include <vector>

#include "model/bit_vector.h"
#include "model/prefix.h"
#include "resolve/signal_insertion.h"

// 3 for an input event, 1 for an output or internal one, 0 for a dummy.
uint32_t event_delay(const StgEvent* e);
// Per event index: the largest level among the producers of its preset
// conditions (0 for initial ones) plus its own delay.
std::vector<uint32_t> event_levels(const StgPrefix& prefix);

struct CriticalEvents {
    BitVector members;            // by event index
    std::vector<StgEvent*> list;  // in the order they were added
};
// Every input and output event, and every event on a longest delay path
// into a critical event.
CriticalEvents critical_events(const StgPrefix& prefix, const std::vector<uint32_t>& levels);
// A new transition completing at level `level` delays e.
bool insertion_delays_event(const std::vector<uint32_t>& levels, const CriticalEvents& critical,
                            uint32_t level, const StgEvent* e);

// The trigger analysis of a candidate list; positions index that list.
struct TriggerGroup {
    Signal* source = nullptr;  // the triggering signal
    Signal* target = nullptr;  // the triggered output or internal signal
    // Per trigger pair of transitions, the candidates that put their new
    // transition between the two; a pair that none breaks leaves the
    // group with one empty entry.
    std::vector<std::vector<uint32_t>> entries;
};
struct TriggerAnalysis {
    std::vector<TriggerGroup> groups;
    // Per signal index: the candidates whose new transition follows a
    // transition of the signal (the signal triggers the new signal).
    std::vector<std::vector<uint32_t>> new_signal_trigger_candidates;
    // Per signal index: the candidates whose new transition precedes a
    // transition of the signal (the new signal triggers it).
    std::vector<std::vector<uint32_t>> new_signal_target_candidates;
};

// The transitions just before / just after the new transition of r, dummies
// replaced by their predecessors / successors.
std::vector<StgTransition*> insertion_source_side(const SignalInsertion& r);
std::vector<StgTransition*> insertion_target_side(const SignalInsertion& r);
