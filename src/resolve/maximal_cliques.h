#pragma once
// Undirected graphs over numbered vertices and their cliques: the maximal
// cliques by a pivoting Bron-Kerbosch search, and every sub-clique of them.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct UndirectedVertex {
    uint32_t index = 0;                       // position in the graph
    std::vector<UndirectedVertex*> adjacent;  // ascending index, no self, no repeats
    uintptr_t payload = 0;
};

class UndirectedGraph {
public:
    UndirectedVertex* add_vertex(uintptr_t payload = 0);
    void clear() { vertices_.clear(); }
    uint32_t size() const { return static_cast<uint32_t>(vertices_.size()); }
    UndirectedVertex* vertex(uint32_t i) const { return vertices_[i].get(); }
    // Appends each end to the other's list (the callers keep them sorted).
    void add_edge(uint32_t a, uint32_t b);
    // Sorts every adjacency list by index.
    void sort_adjacency();
    // Half the total length of the adjacency lists.
    uint32_t edge_count() const;

private:
    std::vector<std::unique_ptr<UndirectedVertex>> vertices_;
};

// A clique: vertices in ascending index.
using Clique = std::vector<UndirectedVertex*>;

// Fewer vertices first; equal sizes lexicographically by index.
bool clique_less(const Clique& a, const Clique& b);

// Every maximal clique, sorted by clique_less. A graph without vertices has
// one, the empty clique. True unless a clique limit stopped the search.
bool maximal_cliques(const UndirectedGraph& graph, std::vector<Clique>& out);
// Every distinct subset of every maximal clique (the empty one included),
// sorted by clique_less.
void all_cliques(const UndirectedGraph& graph, std::vector<Clique>& out);

// "n m" then one line "i: j k ..." per vertex.
std::string relation_text(const UndirectedGraph& graph);
