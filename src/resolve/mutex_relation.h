#pragma once
// Which candidate insertions cannot be chosen together: they touch one spot
// of the STG, one would feed the other's dummy triggers, their dummy
// triggers compete for a place, or an occurrence of each can be pending at
// the same time (ResolutionTaskBase::build_mutex_relation).
#include <vector>

#include "resolve/signal_insertion.h"

// The dummies that will directly precede the new transition, extended by
// every dummy feeding one of them; sorted by index.
std::vector<StgTransition*> dummy_trigger_chain(const SignalInsertion& insertion);
// The new transition directly precedes some transition of the list.
bool feeds_any_transition(const SignalInsertion& insertion,
                          const std::vector<StgTransition*>& transitions);
// A trigger of a and a different trigger of b share a preset place.
bool dummy_triggers_conflict(const SignalInsertion& a, const SignalInsertion& b);
