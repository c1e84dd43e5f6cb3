#pragma once
// The vertex order of a cyclic component in which the roots of the
// acyclicity constraints are taken, and the cycle region of a root.
#include <vector>

#include "graph/scc_graph.h"

// Renumbers the vertices of the component: large dominated regions first.
void order_scc_vertices(SccVertexList& graph);

// The next root (returned) and its region `region`, among the vertices left.
SccVertex* choose_next_region(const std::vector<SccVertex*>& graph,
                              std::vector<SccVertex*>& region);

// The vertices numbered at least as high as v that lie on a path from v
// back to v, v first.
std::vector<SccVertex*> root_cycle_region(const SccVertex* v);

// Some in-neighbour of v is in the region.
bool region_closes_cycle(const std::vector<SccVertex*>& region, const SccVertex* v);
