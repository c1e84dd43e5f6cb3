#pragma once
// Flow graphs of merged processes: one vertex per live condition and per
// live event, arcs producer -> condition -> consumer and between the
// conditions of a place in depth order; the induced subgraphs and the
// bypassing of condition vertices that the acyclicity constraints work on.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "graph/scc_graph.h"
#include "model/conditions_by_place.h"

// What a flow-graph vertex stands for: a condition or an event of the
// merged process, by index. Place and depth only for conditions.
struct FlowNode {
    bool is_event = false;
    uint32_t index = 0;
    uint32_t place = 0;
    int32_t depth = 0;
};

inline const FlowNode& flow_node(const SccVertex* v)
{
    return *static_cast<const FlowNode*>(v->payload);
}

// The conditions that can be produced (not all producers cut off), in
// condition order.
template <class Process>
std::vector<typename Process::ConditionType*> live_merged_conditions(const Process& process)
{
    std::vector<typename Process::ConditionType*> live;
    for (auto* c : process.conditions)
        if (!all_producers_cut_off(c))
            live.push_back(c);
    return live;
}
inline std::vector<MpCondition*> live_pn_merged_conditions(const PnMergedProcess& process)
{
    return live_merged_conditions(process);
}
inline std::vector<StgMpCondition*> live_stg_merged_conditions(const StgMergedProcess& process)
{
    return live_merged_conditions(process);
}

// The flow graph over `nodes`: the live conditions (not all producers cut
// off) in condition order, then the non-cut-off events in event order.
// `nodes` keeps the payloads and must outlive every vertex made from it.
template <class Process>
SccVertexList build_flow_graph(const Process& process, std::vector<FlowNode>& nodes)
{
    const uint32_t none = 0xFFFFFFFFu;
    std::vector<uint32_t> condition_vertex(process.conditions.size(), none);
    std::vector<uint32_t> event_vertex(process.events.size(), none);
    nodes.clear();
    for (const auto* c : live_merged_conditions(process)) {
        condition_vertex[c->index] = static_cast<uint32_t>(nodes.size());
        nodes.push_back({false, c->index, c->place->index, c->depth});
    }
    for (const auto* e : process.events)
        if (!e->cutoff) {
            event_vertex[e->index] = static_cast<uint32_t>(nodes.size());
            nodes.push_back({true, e->index, 0, 0});
        }
    SccVertexList graph;
    graph.reserve(nodes.size());
    for (size_t i = 0; i < nodes.size(); ++i) {
        graph.push_back(std::make_unique<SccVertex>());
        graph.back()->number = static_cast<int32_t>(i);
        graph.back()->payload = &nodes[i];
    }
    for (const auto* c : process.conditions) {
        if (condition_vertex[c->index] == none)
            continue;
        SccVertex* v = graph[condition_vertex[c->index]].get();
        for (const auto* e : c->producers)
            if (event_vertex[e->index] != none)
                v->in_neighbours.push_back(graph[event_vertex[e->index]].get());
        for (const auto* e : c->consumers)
            if (event_vertex[e->index] != none)
                v->out_neighbours.push_back(graph[event_vertex[e->index]].get());
    }
    for (const auto* e : process.events) {
        if (event_vertex[e->index] == none)
            continue;
        SccVertex* v = graph[event_vertex[e->index]].get();
        for (const auto* c : e->preset)
            if (condition_vertex[c->index] != none)
                v->in_neighbours.push_back(graph[condition_vertex[c->index]].get());
        for (const auto* c : e->postset)
            if (condition_vertex[c->index] != none)
                v->out_neighbours.push_back(graph[condition_vertex[c->index]].get());
    }
    return graph;
}

// The arc a -> b between neighbouring condition vertices of one place in
// depth order.
void add_depth_order_arcs(SccVertexList& graph);

// Copies of the given vertices (same payloads, numbered in list order) with
// the arcs among them.
SccVertexList induced_subgraph(const std::vector<SccVertex*>& vertices);

// Bypasses condition vertices while that adds at most one arc, until a pass
// removes nothing. Event vertices stay.
void eliminate_conditions(SccVertexList& graph);

// Removes v (and its self-arc), joining every in-neighbour to every
// out-neighbour; the rest is renumbered in list order.
void eliminate_vertex(SccVertexList& graph, SccVertex* v);

// Some vertex of the list stands for the same node as v.
bool vertex_in_list(const std::vector<SccVertex*>& list, const SccVertex* v);
