/*
 * Stores an undirected graph as vertices that point at each other, and lists its cliques by
 * recursive search. Adjacency is tested by binary search, so the adjacency lists must be sorted
 * before a search starts. CliqueSearch grows one shared clique_, while p holds the vertices that
 * can still join and x those already tried. Finished cliques go through a callback to
 * maximal_cliques, which orders them; all_cliques then enumerates their subsets and drops repeats.
 */
#include "resolve/maximal_cliques.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <unordered_set>

#include "model/stack_set.h"
#include "resolve/subset_enumerator.h"

UndirectedVertex* UndirectedGraph::add_vertex(uintptr_t payload)
{
    auto v = std::make_unique<UndirectedVertex>();
    // Read before the push, so the index equals the position. Adjacency lists keep raw pointers,
    // which survive growth of vertices_ because each vertex has its own allocation.
    v->index = size();
    v->payload = payload;
    vertices_.push_back(std::move(v));
    return vertices_.back().get();
}

void UndirectedGraph::add_edge(uint32_t a, uint32_t b)
{
    vertices_[a]->adjacent.push_back(vertices_[b].get());
    vertices_[b]->adjacent.push_back(vertices_[a].get());
}

void UndirectedGraph::sort_adjacency()
{
    for (auto& v : vertices_)
        std::sort(v->adjacent.begin(), v->adjacent.end(),
                  [](const UndirectedVertex* x, const UndirectedVertex* y) {
                      return x->index < y->index;
                  });
}

uint32_t UndirectedGraph::edge_count() const
{
    uint64_t total = 0;
    for (const auto& v : vertices_)
        total += v->adjacent.size();
    return static_cast<uint32_t>(total / 2);
}

namespace {

bool index_less(const UndirectedVertex* a, const UndirectedVertex* b)
{
    return a->index < b->index;
}

bool node_ids_less(const Clique& a, const Clique& b)
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), index_less);
}

bool adjacent_to(const UndirectedVertex* v, const UndirectedVertex* w)
{
    return std::binary_search(v->adjacent.begin(), v->adjacent.end(), w, index_less);
}

uint32_t count_members(const std::vector<UndirectedVertex*>& list, const StackSet& s)
{
    uint32_t n = 0;
    for (const UndirectedVertex* v : list)
        if (s.contains(v->index))
            ++n;
    return n;
}

// Keeps the members of s that are neighbours of v, in v's adjacency order.
void retain_neighbours(StackSet& s, const UndirectedVertex* v)
{
    std::vector<uint32_t> kept;
    for (const UndirectedVertex* w : v->adjacent)
        if (s.contains(w->index))
            kept.push_back(w->index);
    s.clear();
    for (uint32_t x : kept)
        s.push(x);
}

class CliqueSearch {
public:
    CliqueSearch(const UndirectedGraph& graph, std::function<void(const Clique&)> callback)
        : graph_(graph), callback_(std::move(callback))
    {
    }

    bool run()
    {
        StackSet p(graph_.size());
        StackSet x(graph_.size());
        for (uint32_t i = 0; i < graph_.size(); ++i)
            p.push(i);
        return extend(p, x);
    }

private:
    UndirectedVertex* at(const StackSet& s, uint32_t i) const { return graph_.vertex(s.items[i]); }

    // The first vertex of s's list with the most neighbours in p, and that count.
    UndirectedVertex* max_member_degree(const StackSet& s, const StackSet& p, uint32_t& best) const
    {
        UndirectedVertex* chosen = nullptr;
        best = 0;
        for (uint32_t i = 0; i < s.size; ++i) {
            UndirectedVertex* v = at(s, i);
            const uint32_t d = count_members(v->adjacent, p);
            if (chosen == nullptr || d > best) {
                chosen = v;
                best = d;
            }
        }
        return chosen;
    }

    // Returns false only when the limit stops the search, and each level passes that up. On the
    // path 0-1-2 the pivot is 1 with two neighbours; expanding it leaves p2 = {0, 2}, which yields
    // {1, 0} and {1, 2}. Back at the top, 0 and 2 are neighbours of the pivot and are skipped.
    bool extend(StackSet& p, StackSet& x)
    {
        if (p.empty() && x.empty()) {
            if (++count_ > limit_)
                return false;
            callback_(clique_);
            return true;
        }
        // A vertex left in x is adjacent to all of clique_, so the clique can still grow and is
        // not maximal.
        if (p.empty())
            return true;
        uint32_t pivot_degree = 0;
        UndirectedVertex* pivot = max_member_degree(p, p, pivot_degree);
        if (!x.empty()) {
            uint32_t w_degree = 0;
            UndirectedVertex* w = max_member_degree(x, p, w_degree);
            if (w_degree > pivot_degree)
                pivot = w;
        }
        if (p.contains(pivot->index)) {
            uint32_t pos = 0;
            while (p.items[pos] != pivot->index)
                ++pos;
            if (!expand_vertex(pos, p, x))
                return false;
        }
        // Skipping the pivot's neighbours loses nothing: a clique made of them alone could still
        // take the pivot. After an expansion i stays, since expand_vertex moves the last entry of
        // p into that slot.
        for (uint32_t i = 0; i < p.size;) {
            if (!adjacent_to(pivot, at(p, i))) {
                if (!expand_vertex(i, p, x))
                    return false;
            } else {
                ++i;
            }
        }
        return true;
    }

    // v leaves p for good and enters x only after the recursion, so later siblings cannot report a
    // clique that v would extend. The recursion gets filtered copies, so the caller's loop still
    // works on its own sets.
    bool expand_vertex(uint32_t i, StackSet& p, StackSet& x)
    {
        UndirectedVertex* v = at(p, i);
        p.items[i] = p.items[p.size - 1];
        --p.size;
        p.member_bits.clear(v->index);
        clique_.push_back(v);
        StackSet p2 = p;
        StackSet x2 = x;
        retain_neighbours(p2, v);
        retain_neighbours(x2, v);
        const bool r = extend(p2, x2);
        clique_.pop_back();
        x.push(v->index);
        return r;
    }

    const UndirectedGraph& graph_;
    std::function<void(const Clique&)> callback_;
    uint64_t limit_ = UINT64_MAX;
    uint64_t count_ = 0;
    Clique clique_;
};

// The hash depends on order, as does vector equality, so equal cliques meet in the set only when
// their vertices are listed in the same order.
struct CliqueHash {
    size_t operator()(const Clique& c) const
    {
        size_t h = 12345;
        for (const UndirectedVertex* v : c)
            h ^= v->index + 0x9e3779b9 + (h << 6) + (h >> 2);
        return h;
    }
};

}  // namespace

bool clique_less(const Clique& a, const Clique& b)
{
    if (a.size() != b.size())
        return a.size() < b.size();
    return node_ids_less(a, b);
}

bool maximal_cliques(const UndirectedGraph& graph, std::vector<Clique>& out)
{
    out.clear();
    // The search delivers vertices in the order it added them, such as {1, 0}, so each clique is
    // sorted before clique_less compares them.
    CliqueSearch search(graph, [&out](const Clique& r) {
        out.push_back(r);
        std::sort(out.back().begin(), out.back().end(), index_less);
    });
    const bool complete = search.run();
    std::sort(out.begin(), out.end(), clique_less);
    return complete;
}

void all_cliques(const UndirectedGraph& graph, std::vector<Clique>& out)
{
    std::vector<Clique> maximal;
    maximal_cliques(graph, maximal);
    out.clear();
    // Maximal cliques overlap: {0, 1, 2} and {2, 3} have 8 and 4 subsets, share {} and {2}, and
    // leave 10 entries.
    std::unordered_set<Clique, CliqueHash> seen;
    for (const Clique& k : maximal) {
        SubsetEnumerator<Clique> subsets(k);
        do
            seen.insert(subsets.members());
        while (subsets.next());
    }
    out.assign(seen.begin(), seen.end());
    std::sort(out.begin(), out.end(), clique_less);
}

std::string relation_text(const UndirectedGraph& graph)
{
    std::string text =
        std::to_string(graph.size()) + " " + std::to_string(graph.edge_count()) + "\n";
    for (uint32_t i = 0; i < graph.size(); ++i) {
        text += std::to_string(i) + ":";
        for (const UndirectedVertex* w : graph.vertex(i)->adjacent) {
            text += ' ';
            text += std::to_string(w->index);
        }
        text += "\n";
    }
    return text;
}
