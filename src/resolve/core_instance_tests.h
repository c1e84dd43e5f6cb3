#pragma once
// How an occurrence of a new transition relates to a conflict core: whether
// it touches the core, whether it fits between the core's two
// configurations, and whether a core can be combined with a configuration.
// An occurrence is given by its source events (after which the new event
// fires) and its target events (which will consume its output), both
// sorted by index.
#include "check/conflict_core.h"
#include "model/bit_vector.h"
#include "resolve/insertion_instance.h"
#include "resolve/signal_insertion.h"

// The sources meet the core's events, directly or once their dummy events
// are replaced by their predecessors, or the targets meet them.
bool insertion_touches_core(const EventSet& sources, const EventSet& targets,
                            const ConflictCore& core);

// The new event can be added to configuration a and its effect reaches
// configuration b without breaking it: no target in a, the sources'
// closure is not in conflict with a, and P (the closure of the sources,
// dummies replaced by their predecessors, less a) is disjoint from b, not
// in conflict with it, and P followed by b is causally closed.
bool insertion_compatible_with_pair(const EventSet& a, const EventSet& sources,
                                    const EventSet& targets, const EventSet& b);

// The closure of the core's events is not in conflict with a, and every
// non-dummy event of that closure outside a belongs to the core.
bool core_compatible_with_events(const EventSet& a, const ConflictCore& core);

// Whether the bit of the record's transition is set: t of an INSERT_BEFORE
// or INSERT_AFTER, the target of an INSERT_CONCURRENT; false for
// INSERT_GENERAL.
bool insertion_node_marked(const SignalInsertion& insertion, const BitVector& bits);

// The same for an instance, its events taken by the rules of its kind.
bool insertion_touches_core(StgPrefix& prefix, const InsertionInstance& instance,
                            const ConflictCore& core);
bool insertion_compatible_with_pair(StgPrefix& prefix, const EventSet& a,
                                    const InsertionInstance& instance, const EventSet& b);
// Some instance of the range, in order, touches `touch_core` and fits
// between the two configurations of `core` (smaller then larger first, then
// the other way round).
bool any_insertion_touches_core(const StgPrefix& prefix, const InsertionInstanceList& instances,
                                const ConflictCore& touch_core, const ConflictCore& core);
