#pragma once
// The candidate signal insertions of an STG prefix: after, before and
// (with -p1/-p2) concurrently with each transition that occurs in the
// prefix, kept only when the new transition delays no input and leaves
// every cut-off valid.
#include <cstdint>
#include <unordered_set>
#include <vector>

#include "model/prefix.h"
#include "resolve/signal_insertion.h"

using EventClosure = std::unordered_set<StgEvent*>;

// The predecessor / successor transitions of t, sorted by index, each once.
std::vector<StgTransition*> preset_of_preset(const StgTransition* t);
std::vector<StgTransition*> postset_of_postset(const StgTransition* t);

// The sequential candidates and, for mode 1 or 2, the concurrent ones,
// sorted by SignalInsertion::less. Dumped at -v8, counted at -v5.
std::vector<SignalInsertion> count_valid_insertions(const StgPrefix& prefix, uint32_t mode);

// The new transition after t on `places` (sorted by index) has not fired
// yet at the end of the configuration (its list sorted by index, and its
// set): the last event of t in the list has no output condition on those
// places consumed inside the configuration. False when t does not occur.
bool insertion_conflicts_with_events(const StgTransition* t, const std::vector<StgPlace*>& places,
                                     const std::vector<StgEvent*>& list, const EventClosure& set);
// The same for an INSERT_AFTER record.
bool insertion_conflicts_with_events(const SignalInsertion& insertion,
                                     const std::vector<StgEvent*>& list, const EventClosure& set);

// Per transition index, the number of its events in the list.
std::vector<uint32_t> transition_occurrence_counts(const StgPrefix& prefix,
                                                   const std::vector<StgEvent*>& list);
