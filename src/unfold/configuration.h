#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "model/configuration.h"
#include "unfold/unfold_net.h"
#include "unfold/unfold_records.h"

using Configuration = std::vector<const UnfoldEvent*>;

// Per-thread scratch for local configurations and states. Prefix events are
// marked by index in a stamp array; a candidate (index NO_INDEX) can only be
// the event the configuration is built from.
class ConfigurationScratch {
public:
    explicit ConfigurationScratch(const UnfoldNet& net);

    // [e]: e first, then its causal past in no particular order. Marks the
    // members so that `in_last` answers membership until the next call.
    void local_configuration(const UnfoldEvent* e, Configuration& out);
    bool in_last(const UnfoldEvent* x) const {
        return x->index != NO_INDEX && x->index < stamps_.size() && stamps_[x->index] == stamp_;
    }

    // Fills e's depth, latest producer, local size, dummy count and the state
    // of [e], given [e] from `local_configuration`. Two conditions of one
    // place in the cut end the program with the unsafe-net error.
    void fill_candidate_data(UnfoldEvent* e, const Configuration& lc);

    // State of the empty configuration.
    UnfoldState initial_state();

private:
    const UnfoldNet& net_;
    std::vector<uint32_t> stamps_;
    uint32_t stamp_ = 0;
    std::vector<const UnfoldEvent*> stack_;
    std::vector<int32_t> place_count_;
    std::vector<uint32_t> touched_;
    std::vector<uint8_t> initially_marked_;
    std::vector<uint8_t> signal_parity_;
    std::vector<uint32_t> toggled_;
};

// The FNV-1a / 0x9e3779b9 hash of an id list, last id first (12345 when empty).
uint32_t hash_marking_ids(const std::vector<uint32_t>& ids);
uint32_t hash_configuration_state(const UnfoldState& s);

// Transition names of the events, in the given order, joined by ", ".
std::string format_event_labels(const UnfoldNet& net, const Configuration& events);
// Sorts a configuration by event index (unsigned; a candidate comes last).
void sort_by_index(Configuration& c);
