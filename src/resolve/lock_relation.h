#pragma once
// General insertion candidates of -T from the lock graph: the transitions
// lock-related to every destination, grouped into cliques of pairwise
// compatible transitions.
#include <string>
#include <vector>

#include "graph/scc_graph.h"
#include "model/stg_net.h"
#include "resolve/signal_insertion.h"

// The lock graph has one vertex per transition (by transition index, the
// payload being the transition); in_neighbours are its lock predecessors,
// out_neighbours its lock successors, both sorted by vertex number. The
// destinations are sorted by index. One INSERT_GENERAL record per suitable
// clique, in clique order.
std::vector<SignalInsertion> compute_lock_relation(const std::vector<StgTransition*>& destinations,
                                                   const SccVertexList& lock_graph);

// "n m" (m the number of arcs), then "i: j k ..." per vertex with its lock
// successors.
std::string lock_graph_text(const SccVertexList& graph);
