#pragma once
// A configuration given by some of its events, with its members (their
// causal closure) and the per-transition counts of the given events, as the
// occurrence count of an insertion wants them.
#include <cstdint>
#include <unordered_set>
#include <vector>

#include "model/prefix.h"

struct CountedConfiguration {
    std::vector<StgEvent*> events;
    std::unordered_set<const StgEvent*> members;
    std::vector<uint32_t> count;
};

CountedConfiguration counted(const StgPrefix& prefix, std::vector<StgEvent*> events);
