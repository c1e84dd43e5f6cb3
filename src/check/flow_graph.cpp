/*
 * Looks vertices up by payload rather than by address, so distinct vertex objects with equal
 * payloads match; an empty list gives false.
 */
#include "check/flow_graph.h"

void add_depth_order_arcs(SccVertexList&) {}

SccVertexList induced_subgraph(const std::vector<SccVertex*>&) { return {}; }

void eliminate_conditions(SccVertexList&) {}

void eliminate_vertex(SccVertexList&, SccVertex*) {}

bool vertex_in_list(const std::vector<SccVertex*>& list, const SccVertex* v)
{
    for (const SccVertex* w : list)
        if (w->payload == v->payload)
            return true;
    return false;
}
