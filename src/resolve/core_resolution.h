#pragma once
// How many encoding conflicts the chosen insertions leave: the csc and usc
// cost terms of -R, over the cores and their touched / resolved literals.
#include <cstdint>
#include <utility>
#include <vector>

#include "boolean/literal_vector.h"
#include "check/conflict_core.h"

class SatFormula;

// False when the causal closure of the core's events is in conflict with
// c; otherwise every non-dummy event of that closure outside c belongs to
// the core's events.
bool core_combination_test(const EventSet& c, const ConflictCore& core);

// One vertex per core, in core order; v is adjacent to u when adding v's
// events to a configuration of u keeps a USC conflict. USC arcs are the
// adjacent pairs that no longer form a CSC conflict; sorted.
struct CoreAdjacencyGraph {
    std::vector<std::vector<uint32_t>> adjacent;
    std::vector<std::pair<uint32_t, uint32_t>> usc_arcs;
};
CoreAdjacencyGraph build_core_adjacency_graph(const StgPrefix& prefix,
                                              const std::vector<ConflictCore>& cores);

// The conflicts left as two binary numbers (group -2), the literals they
// count (one per conflict that may be left), and how many conflicts each
// can count.
struct CoreConflictCounts {
    LiteralVector csc_bits;
    LiteralVector usc_bits;
    LiteralVector csc_literals;
    LiteralVector usc_literals;
    uint32_t csc_conflicts = 0;
    uint32_t usc_conflicts = 0;
};
// Over the per-core touched and resolved literals of the step's core
// constraints (one each per core).
CoreConflictCounts encode_core_resolution(const StgPrefix& prefix, SatFormula& formula,
                                          const std::vector<ConflictCore>& cores,
                                          const LiteralVector& touched,
                                          const LiteralVector& resolved);
