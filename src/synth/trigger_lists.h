#pragma once
// Trigger signals of the output and internal signals: the signals whose
// events enable the signal's rising (set) and falling (reset) events.
#include <vector>

#include "encode/stg_configuration_rules.h"
#include "model/prefix.h"

struct TriggerLists {
    // Each sorted with signal_less, without repeats.
    std::vector<Signal*> set_triggers;
    std::vector<Signal*> reset_triggers;
    std::vector<Signal*> all_triggers;
};

// One entry per output and internal signal in signal order. The trigger
// events of an event are the producers of its preset conditions, events the
// predicate selects being looked through; an event that is not rising
// counts as falling.
std::vector<TriggerLists> compute_trigger_lists(const StgPrefix& prefix,
                                                const EventPredicate& dummy_predicate);
