#pragma once
// Same-signal predecessors of prefix events and the chains of high
// stretches of every signal.
#include <memory>
#include <vector>

#include "model/prefix.h"

// One entry per event (by event index): for an event of a non-dummy signal
// the nearest earlier event of the same signal in its local configuration,
// otherwise null.
std::vector<StgEvent*> same_signal_predecessors(const StgPrefix& prefix);

// One list per non-dummy signal (by signal index) of records, each a
// stretch in which the signal is 1: `producer` is the rising event that
// starts it (null for the initial stretch of a signal that starts at 1),
// `consumers` the falling events that end it. Only those two fields are
// used.
using SignalChains = std::vector<std::vector<std::unique_ptr<StgCondition>>>;

// Needs the event signs resolved by the consistency check. A falling edge
// with no high stretch before it is reported as an inconsistency and ends
// the program at once with the current exit status.
SignalChains group_events_into_signal_chains(const StgPrefix& prefix);
