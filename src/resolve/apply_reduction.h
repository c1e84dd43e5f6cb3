#pragma once
// Applying a chosen concurrency reduction to the task's STG and prefix.
#include "resolve/concurrency_reduction.h"

class ResolutionTaskBase;

// Adds the reduction's place, re-unfolds the STG, counts the reduction, and
// removes the implicit places and the transitions without events. Every
// node record of the old STG and prefix is gone afterwards, so the
// candidate caches (whose keys and instances point at them) are dropped at
// once.
void apply_concurrency_reduction(ResolutionTaskBase& task, const ConcurrencyReduction& reduction);
