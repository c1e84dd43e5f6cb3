/*
 * Checks clique and subset enumeration against hand-written lists and against brute force over bit
 * masks. Graphs are built from edge lists by make_graph, and the cliques that come back, which
 * hold vertex pointers, are turned into index lists by ids_of before they are compared. The small
 * graphs fix the exact order of the output. The random graphs compare sets and then sizes, because
 * a set alone would hide a clique reported twice. The subset tests need no graph and compare
 * strings of picked characters in counting order.
 */
#include "resolve/maximal_cliques.h"
#include "resolve/subset_enumerator.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using Ids = std::vector<uint32_t>;

// Edges may come in any order and orientation. Sorting waits until the last edge is in, so that it
// covers every neighbour list in full.
UndirectedGraph make_graph(uint32_t n, const std::vector<std::pair<uint32_t, uint32_t>>& edges)
{
    UndirectedGraph g;
    for (uint32_t i = 0; i < n; ++i)
        g.add_vertex(i);
    for (auto [a, b] : edges)
        g.add_edge(a, b);
    g.sort_adjacency();
    return g;
}

// Keeps the order of the cliques and of their members, so comparing the result checks both orders
// too. The graph must still be alive, as the indices are read through its vertices.
std::vector<Ids> ids_of(const std::vector<Clique>& cliques)
{
    std::vector<Ids> out;
    for (const Clique& c : cliques) {
        Ids ids;
        for (const UndirectedVertex* v : c)
            ids.push_back(v->index);
        out.push_back(ids);
    }
    return out;
}

// Both expected lists run by size and then by indices, so {2,3} stands before {0,1,2}. The empty
// clique is always in `all`, but in `maximal` only for the graph without vertices, where nothing
// can extend it.
struct CliqueCase {
    const char* name;
    uint32_t n;
    std::vector<std::pair<uint32_t, uint32_t>> edges;
    std::vector<Ids> maximal;
    std::vector<Ids> all;
};

TEST(MaximalCliques, SmallGraphs)
{
    const std::vector<CliqueCase> cases = {
        {"no vertices", 0, {}, {{}}, {{}}},
        {"no edges", 3, {}, {{0}, {1}, {2}}, {{}, {0}, {1}, {2}}},
        {"triangle and tail",
         4,
         {{0, 1}, {1, 2}, {0, 2}, {2, 3}},
         {{2, 3}, {0, 1, 2}},
         {{}, {0}, {1}, {2}, {3}, {0, 1}, {0, 2}, {1, 2}, {2, 3}, {0, 1, 2}}},
        // Edges given in reverse: every clique still lists ascending indices.
        {"path", 3, {{2, 1}, {1, 0}}, {{0, 1}, {1, 2}}, {{}, {0}, {1}, {2}, {0, 1}, {1, 2}}},
    };
    for (const CliqueCase& c : cases) {
        UndirectedGraph g = make_graph(c.n, c.edges);
        std::vector<Clique> out;
        EXPECT_TRUE(maximal_cliques(g, out)) << c.name;
        EXPECT_EQ(ids_of(out), c.maximal) << c.name;
        // `out` still holds the maximal cliques here, so the comparison also demands that the old
        // contents are replaced.
        all_cliques(g, out);
        EXPECT_EQ(ids_of(out), c.all) << c.name;
    }
}

// Brute force: a vertex subset is a maximal clique when it is a clique and
// no other vertex is adjacent to all its members.
TEST(MaximalCliques, AgreeWithBruteForceOnRandomGraphs)
{
    // The fixed seed makes every run test the same 60 graphs.
    std::mt19937 rng(7);
    for (int round = 0; round < 60; ++round) {
        const uint32_t n = 1 + rng() % 9;
        std::vector<std::vector<bool>> adj(n, std::vector<bool>(n, false));
        std::vector<std::pair<uint32_t, uint32_t>> edges;
        const uint32_t density = rng() % 100;
        for (uint32_t a = 0; a < n; ++a)
            for (uint32_t b = a + 1; b < n; ++b)
                if (rng() % 100 < density) {
                    adj[a][b] = adj[b][a] = true;
                    edges.push_back(rng() % 2 ? std::make_pair(a, b) : std::make_pair(b, a));
                }
        std::set<Ids> expected_maximal, expected_all;
        // Bit i of the mask stands for vertex i: mask 5 gives {0,2}, in ascending order. With n at
        // most 9 there are no more than 512 masks.
        for (uint32_t mask = 0; mask < (1u << n); ++mask) {
            Ids ids;
            for (uint32_t i = 0; i < n; ++i)
                if (mask >> i & 1)
                    ids.push_back(i);
            bool clique = true;
            for (uint32_t i : ids)
                for (uint32_t j : ids)
                    if (i != j && !adj[i][j])
                        clique = false;
            if (!clique)
                continue;
            expected_all.insert(ids);
            bool maximal = true;
            for (uint32_t v = 0; v < n && maximal; ++v) {
                if (mask >> v & 1)
                    continue;
                // Stays true for the empty set, which any vertex extends; since n is at least 1,
                // the empty set is never expected as maximal here.
                bool all_adjacent = true;
                for (uint32_t i : ids)
                    all_adjacent = all_adjacent && adj[v][i];
                maximal = !all_adjacent;
            }
            if (maximal)
                expected_maximal.insert(ids);
        }
        UndirectedGraph g = make_graph(n, edges);
        std::vector<Clique> out;
        maximal_cliques(g, out);
        const std::vector<Ids> got = ids_of(out);
        EXPECT_EQ(std::set<Ids>(got.begin(), got.end()), expected_maximal) << "round " << round;
        EXPECT_EQ(got.size(), expected_maximal.size()) << "round " << round;
        // Strict order between neighbours also rules out equal cliques side by side.
        for (size_t i = 1; i < out.size(); ++i)
            EXPECT_TRUE(clique_less(out[i - 1], out[i])) << "round " << round;
        all_cliques(g, out);
        const std::vector<Ids> got_all = ids_of(out);
        EXPECT_EQ(std::set<Ids>(got_all.begin(), got_all.end()), expected_all) << "round " << round;
        EXPECT_EQ(got_all.size(), expected_all.size()) << "round " << round;
    }
}

TEST(SubsetEnumerator, CountsInBinaryAndWraps)
{
    const std::vector<char> list = {'a', 'b', 'c'};
    SubsetEnumerator<std::vector<char>> e(list);
    std::vector<std::string> seen;
    while (e.next()) {
        const auto m = e.members();
        seen.emplace_back(m.begin(), m.end());
    }
    // The first element is the lowest bit: 3 is "ab", 4 is "c", 5 is "ac". The false that ends the
    // loop leaves the enumerator at the empty subset again.
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "b", "ab", "c", "ac", "bc", "abc"}));
    EXPECT_TRUE(e.members().empty());
}

// Up to eight places every non-empty subset; past that the single places,
// the pairs and the whole list, each once, in counting order.
TEST(SubsetEnumerator, CandidateSubsetsOfLongLists)
{
    // 8 and 9 lie on either side of the limit: 8 elements give all 255 subsets, 9 give 9 + 36 + 1
    // = 46.
    for (size_t n : {1, 3, 8, 9, 12, 20}) {
        std::string list;
        for (size_t i = 0; i < n; ++i)
            list.push_back(static_cast<char>('a' + i));
        std::vector<std::string> got;
        for (const std::vector<char>& s : candidate_subsets(list))
            got.emplace_back(s.begin(), s.end());
        std::vector<std::string> expected;
        for (uint32_t mask = 1; mask < (1u << n); ++mask) {
            std::string s;
            for (size_t i = 0; i < n; ++i)
                if ((mask >> i) & 1u)
                    s.push_back(list[i]);
            if (n <= 8 || s.size() <= 2 || s.size() == n)
                expected.push_back(s);
        }
        EXPECT_EQ(got, expected) << n;
    }
}

}  // namespace
