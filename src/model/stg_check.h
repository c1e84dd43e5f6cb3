#pragma once
// Consistency of an STG prefix: every signal rises and falls alternately
// along every run. Also the lookup of a signal by name and the text of the
// initial state.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/bit_vector.h"
#include "model/prefix.h"
#include "model/stack_set.h"
#include "model/stg_net.h"

// Enumerates every event of a prefix once; when an event is visited the
// configuration is exactly its local configuration, and `transition_counts`
// holds, per transition, how many of its events it contains.
struct EventWalker {
    StackSet scratch{0};                  // events found by the current step, by index
    StgEvent* current = nullptr;          // null when the walk is over
    std::vector<uint32_t> configuration;  // indices of the configuration's events
    BitVector members;                    // configuration members, over event indices
    std::vector<uint32_t> transition_counts;
    const StgPrefix* prefix = nullptr;
    BitVector visited;  // over event indices
    uint32_t scan_position = 0;
    // Per event (by index): its transition's index, and the producers of its
    // preset conditions at producer_indices[producers_begin[e] .. producers_begin[e + 1]).
    std::vector<uint32_t> event_transitions;
    std::vector<uint32_t> producers_begin;
    std::vector<uint32_t> producer_indices;
    std::vector<uint32_t> stack;
};

void init_event_walker(EventWalker& walker, const StgPrefix& prefix);
void event_walker_next(EventWalker& walker);
void destroy_event_walker(EventWalker& walker);
void extend_to_local_configuration(EventWalker& walker, StgEvent* event);

// Decides the edge of every event of a non-dummy signal, deduces unknown
// initial values and normalises dummies. False after an inconsistency error.
bool check_stg(StgPrefix& prefix);

// The error "the STG is inconsistent, signal ..." with the event's local
// configuration as the trace: its text, and reporting it.
std::string inconsistency_message(const StgEvent* event);
void report_inconsistency(const StgEvent* event);

// Position of the first "+", "-", "~" or "/" of the name, or npos.
size_t find_signal_name_end(std::string_view name);

// The signal with exactly this name (inputs, outputs, internal signals, then
// dummies), or null.
Signal* find_signal(const StgNet& net, std::string_view name);

// Non-dummy signals in signal order, blank-separated, "!" before each one
// whose initial value is not 1.
std::string format_initial_state(const StgNet& net);

std::string dummy_transition_sign_message(const std::string& name);
std::string dummy_signal_value_message(const std::string& name);
std::string multiple_type_modifiers_message(const std::string& name);
std::string inconsistent_stg_message(const std::string& signal_name, const std::string& trace);
