#pragma once
// Applying a concurrency reduction to the STG of a prefix: the new place,
// then a complete prefix of the edited STG built from scratch.
#include "model/prefix.h"
#include "resolve/concurrency_reduction.h"
#include "unfold/unfolder_options.h"

// The name of the place of a reduction: "<u,t>" for one source u, else "CR"
// (made unique by the place list).
std::string reduction_place_name(const ConcurrencyReduction& reduction);

// Adds the reduction's place to the net: one token when `marked`, an arc
// from every source and one to the target, every list kept sorted.
StgPlace* add_reduction_place(const ConcurrencyReduction& reduction, StgNet& net);

// Adds the reduction's place (one token when `marked`) with its arcs to the
// prefix's STG, writes "\n re-unfolding the STG" from verbosity 2, and
// replaces the prefix by a new complete prefix of the edited STG. Every node
// record the caller held is gone afterwards (the reduction's too). False
// when the new prefix fails the STG consistency check (reported, exit
// status 2).
bool reunfold_after_concurrency_reduction(const ConcurrencyReduction& reduction, StgPrefix& prefix,
                                          const UnfolderOptions& options = reunfolding_options());
