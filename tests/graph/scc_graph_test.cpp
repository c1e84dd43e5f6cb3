/*
 * Tests the split of a directed graph into strongly connected components and the graph of arcs
 * between them. Each test builds vertices with make_graph, runs compute_sccs, and inspects the
 * component list and the vertex-to-component table. Small graphs are compared with a brute-force
 * reachability closure, named shapes with results written by hand, and very large ones only with
 * their known outcome.
 */
#include "graph/scc_graph.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <utility>
#include <vector>

namespace {

using Arcs = std::vector<std::pair<int, int>>;

// A vertex's number equals its index, which the checks rely on to map vertices back. Arc ends must
// lie in 0..n-1; self arcs and repeated arcs are passed on as given.
SccVertexList make_graph(int n, const Arcs& arcs)
{
    SccVertexList vertices;
    for (int i = 0; i < n; ++i) {
        vertices.push_back(std::make_unique<SccVertex>());
        vertices.back()->number = i;
    }
    for (auto [u, w] : arcs)
        add_scc_arc(vertices[u].get(), vertices[w].get());
    return vertices;
}

// Checks the decomposition against a reachability closure: one component
// per class of mutually reachable vertices, components in topological
// order, condensation arcs exactly the arcs between distinct components.
void check_against_closure(int n, const Arcs& arcs)
{
    SCOPED_TRACE(::testing::Message() << "n=" << n << " arcs=" << arcs.size());
    std::vector<std::vector<char>> reach(n, std::vector<char>(n, 0));
    // Every vertex reaches itself; without this, a vertex on no cycle would fail the comparison
    // below for i equal to j.
    for (int i = 0; i < n; ++i)
        reach[i][i] = 1;
    for (auto [u, w] : arcs)
        reach[u][w] = 1;
    // After step k, reach covers the paths whose inner vertices are at most k, so k must be the
    // outermost loop. With arcs 0 to 1 and 1 to 2, step k=1 adds 0 to 2.
    for (int k = 0; k < n; ++k)
        for (int i = 0; i < n; ++i)
            if (reach[i][k])
                for (int j = 0; j < n; ++j)
                    if (reach[k][j])
                        reach[i][j] = 1;

    SccVertexList vertices = make_graph(n, arcs);
    std::vector<SccComponent*> component_of;
    SccComponentList out;
    SccGraph graph(vertices, component_of);
    graph.compute_sccs(out);

    // -1 means not yet assigned, which exposes both a vertex listed twice and one left out.
    std::vector<int> comp(n, -1);
    for (const auto& c : out) {
        EXPECT_FALSE(c->vertices.empty());
        for (const SccVertex* v : c->vertices) {
            EXPECT_EQ(comp[v->number], -1) << "vertex in two components";
            comp[v->number] = static_cast<int>(c->number);
        }
    }
    // A component's number is its position in the output, so comparing numbers below compares
    // topological positions.
    for (size_t i = 0; i < out.size(); ++i)
        EXPECT_EQ(out[i]->number, i);
    for (int i = 0; i < n; ++i) {
        ASSERT_NE(comp[i], -1);
        EXPECT_EQ(component_of[i]->number, static_cast<uint32_t>(comp[i]));
        for (int j = 0; j < n; ++j)
            EXPECT_EQ(comp[i] == comp[j], reach[i][j] && reach[j][i]) << i << " " << j;
    }
    // The set merges parallel arcs and sorts them. The lists taken from the components are not
    // merged, so a duplicate successor or predecessor would show up as a difference.
    std::set<std::pair<int, int>> expected;
    for (auto [u, w] : arcs) {
        if (comp[u] == comp[w])
            continue;
        EXPECT_LT(comp[u], comp[w]) << "not in topological order";
        expected.insert({comp[u], comp[w]});
    }
    std::vector<std::pair<int, int>> succ_arcs, pred_arcs;
    for (const auto& c : out) {
        for (const SccComponent* s : c->successors)
            succ_arcs.push_back({int(c->number), int(s->number)});
        // Predecessor arcs are stored as (from, to) as well, so after sorting both lists must be
        // identical.
        for (const SccComponent* p : c->predecessors)
            pred_arcs.push_back({int(p->number), int(c->number)});
    }
    std::sort(succ_arcs.begin(), succ_arcs.end());
    std::sort(pred_arcs.begin(), pred_arcs.end());
    const std::vector<std::pair<int, int>> expected_arcs(expected.begin(), expected.end());
    EXPECT_EQ(succ_arcs, expected_arcs);
    EXPECT_EQ(pred_arcs, succ_arcs);
}

TEST(SccGraph, MatchesReachabilityClosureOnRandomGraphs)
{
    // The fixed seed repeats the same graphs in each run.
    std::mt19937 rng(7);
    for (int round = 0; round < 300; ++round) {
        const int n = 1 + static_cast<int>(rng() % 12);
        // Gives 0 to 2n+2 arcs, at most 26 for n=12, so both sparse and well-connected graphs
        // occur. The ends are drawn independently, which lets in self arcs and duplicates.
        const int m = static_cast<int>(rng() % (2 * n + 3));
        Arcs arcs;
        for (int i = 0; i < m; ++i)
            arcs.push_back({int(rng() % n), int(rng() % n)});
        check_against_closure(n, arcs);
    }
}

// The component order is part of the expectation, even where several topological orders exist, as
// in "no arcs". A single vertex counts as cyclic only with a self arc, and condensation_arcs
// counts parallel arcs once.
struct ShapeCase {
    const char* name;
    int n;
    Arcs arcs;
    std::vector<std::vector<int>> components;  // sorted members, in output order
    std::vector<bool> cyclic;
    size_t condensation_arcs;
};

TEST(SccGraph, Shapes)
{
    // In the case with two cycles the arc from 2 to 1 puts {2, 3} before {0, 1}, against the
    // vertex numbering.
    const std::vector<ShapeCase> cases = {
        {"empty", 0, {}, {}, {}, 0},
        {"no arcs", 3, {}, {{0}, {1}, {2}}, {false, false, false}, 0},
        {"self arc", 1, {{0, 0}}, {{0}}, {true}, 0},
        {"two cycles joined, sink listed first",
         4,
         {{2, 3}, {3, 2}, {0, 1}, {1, 0}, {2, 1}},
         {{2, 3}, {0, 1}},
         {true, true},
         1},
        {"parallel arcs", 2, {{0, 1}, {0, 1}}, {{0}, {1}}, {false, false}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SccVertexList vertices = make_graph(c.n, c.arcs);
        std::vector<SccComponent*> component_of;
        SccComponentList out;
        {
            // The graph object is gone before the checks, so the results must not depend on it.
            SccGraph graph(vertices, component_of);
            graph.compute_sccs(out);
        }
        ASSERT_EQ(out.size(), c.components.size());
        size_t arcs = 0;
        for (size_t i = 0; i < out.size(); ++i) {
            std::vector<int> members;
            for (const SccVertex* v : out[i]->vertices)
                members.push_back(v->number);
            std::sort(members.begin(), members.end());
            EXPECT_EQ(members, c.components[i]);
            EXPECT_EQ(scc_is_cyclic(*out[i]), c.cyclic[i]);
            arcs += out[i]->successors.size();
            // Holds only for cases where either every component touches an arc or none does; a new
            // case with an isolated component beside connected ones would fail here.
            EXPECT_EQ(out[i]->successors.size() + out[i]->predecessors.size() > 0,
                      c.condensation_arcs > 0);
        }
        EXPECT_EQ(arcs, c.condensation_arcs);
        check_against_closure(c.n, c.arcs);
    }
}

TEST(SccGraph, LongChainAndLongCycleDoNotRecurse)
{
    // A search recursing once per vertex would go 300000 calls deep. The closure check is left out
    // because its table would need n*n, or 90 billion, entries.
    const int n = 300000;
    for (bool closed : {false, true}) {
        Arcs arcs;
        for (int i = 0; i + 1 < n; ++i)
            arcs.push_back({i, i + 1});
        if (closed)
            arcs.push_back({n - 1, 0});
        SccVertexList vertices = make_graph(n, arcs);
        std::vector<SccComponent*> component_of;
        SccComponentList out;
        SccGraph graph(vertices, component_of);
        graph.compute_sccs(out);
        if (closed) {
            ASSERT_EQ(out.size(), 1u);
            EXPECT_EQ(out[0]->vertices.size(), static_cast<size_t>(n));
        } else {
            ASSERT_EQ(out.size(), static_cast<size_t>(n));
            // A chain has just one topological order, so component i must hold vertex i.
            for (int i = 0; i < n; ++i)
                ASSERT_EQ(out[i]->vertices.front()->number, i);
        }
    }
}

}  // namespace
