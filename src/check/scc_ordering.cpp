/*
 * Each function here gives a constant answer: the list keeps its order, no region or cycle is
 * reported.
 */
#include "check/scc_ordering.h"

void order_scc_vertices(SccVertexList&) {}

SccVertex* choose_next_region(const std::vector<SccVertex*>&, std::vector<SccVertex*>&) { return nullptr; }

std::vector<SccVertex*> root_cycle_region(const SccVertex*) { return {}; }

bool region_closes_cycle(const std::vector<SccVertex*>&, const SccVertex*) { return false; }
