#pragma once
// How often the new transition of an insertion fires in a configuration.
#include <cstdint>
#include <unordered_set>
#include <vector>

#include "model/prefix.h"
#include "resolve/signal_insertion.h"

// count[u]: the events of transition u in C; `configuration` is C sorted by
// index and `members` the same events as a set. An INSERT_AFTER fires once
// less than t when the last event of t in C has not yet passed a token on
// one of the insertion's places to an event of C.
uint32_t insertion_occurrence_count(const SignalInsertion& insertion,
                                    const std::vector<uint32_t>& count,
                                    const std::vector<StgEvent*>& configuration,
                                    const std::unordered_set<const StgEvent*>& members);
