#pragma once
// Strongly connected components of a directed graph (Tarjan, iterative),
// with the arcs between the components and a topological order of them.
#include <cstdint>
#include <memory>
#include <vector>

#include "model/stack_set.h"

struct SccVertex {
    // Position in its list; -1 once the vertex has been removed from its graph.
    int32_t number = 0;
    std::vector<SccVertex*> in_neighbours;
    std::vector<SccVertex*> out_neighbours;
    void* payload = nullptr;
};

struct SccComponent {
    uint32_t number = 0;
    std::vector<SccComponent*> predecessors;
    std::vector<SccComponent*> successors;
    std::vector<SccVertex*> vertices;  // members, not owned
};

using SccVertexList = std::vector<std::unique_ptr<SccVertex>>;
using SccComponentList = std::vector<std::unique_ptr<SccComponent>>;

// Adds the arc u -> w on both ends.
void add_scc_arc(SccVertex* u, SccVertex* w);

// A component holds a cycle: more than one vertex, or one vertex with an
// arc to itself.
bool scc_is_cyclic(const SccComponent& component);

// Short-lived worker: build over a vertex list (numbers 0..n-1 in list
// order), call compute_sccs once, destroy. component_of entries point to
// internal records and may be read only while the graph exists.
class SccGraph {
public:
    SccGraph(const SccVertexList& vertices, std::vector<SccComponent*>& component_of);
    ~SccGraph();
    SccGraph(const SccGraph&) = delete;
    SccGraph& operator=(const SccGraph&) = delete;

    // Fills out with new components (owned by the caller) in topological
    // order of the condensation, numbered 0..k-1 in that order.
    SccComponentList& compute_sccs(SccComponentList& out);

private:
    void strong_connect(SccVertex* root);
    static bool topological_sort(SccComponentList& components);
    static void export_components(const SccComponentList& components, SccComponentList& out);

    const SccVertexList& vertices_;
    std::vector<SccComponent*>& component_of_;
    SccComponentList components_;
    uint32_t counter_ = 0;
    SccComponent* current_ = nullptr;
    StackSet stack_;
    std::vector<uint32_t> index_;
    std::vector<uint32_t> lowlink_;
};

// Appends a vertex numbered with the list's size, without neighbours; the
// list grows to twice its capacity plus four when full.
SccVertex* add_vertex(SccVertexList& vertices, void* payload);
