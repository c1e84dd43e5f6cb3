#pragma once
// The events around the new event of an insertion instance: the events it
// follows, the events it will directly precede, and, before a transition,
// the other consumers of the conditions it takes. Each list is new and
// sorted by index; the prefix is not changed.
#include <vector>

#include "model/prefix.h"
#include "resolve/insertion_instance.h"

std::vector<StgEvent*> insertion_source_events(const InsertionInstance& instance);
std::vector<StgEvent*> insertion_target_events(const InsertionInstance& instance,
                                               const StgPrefix& prefix);
std::vector<StgEvent*> insertion_extra_nodes(const InsertionInstance& instance);
// The new event directly precedes y, possibly through dummy target events.
bool concurrency_reduction_admissible(const InsertionInstance& instance, StgEvent* y,
                                      StgPrefix& prefix);
