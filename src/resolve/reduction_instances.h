#pragma once
// Instances of concurrency reductions: each event of the target with the
// events of the sources that are concurrent with it.
#include <vector>

#include "model/prefix.h"
#include "resolve/insertion_instance.h"

// One list per reduction, in order; reductions with the same target must
// be adjacent (sorted by ConcurrencyReduction::less). Each list is sorted by
// target event, then by fewer concurrent events, then by their indices.
std::vector<ReductionInstanceList> compute_reduction_instances(
    const std::vector<const ConcurrencyReduction*>& reductions, const StgPrefix& prefix);
