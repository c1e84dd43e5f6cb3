// Neighbourhoods in the clause graph against distances worked out from the
// clause list by repeated relaxation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "boolean/clause_graph.h"

namespace {

using Clauses = std::vector<std::vector<uint32_t>>;

// Writes each clause as its length followed by literal codes, where a code is twice the variable
// plus a sign bit. The bit is set for multiples of 3, so {3, 4} becomes 2, 7, 8. Signs must not
// affect the graph, as distances ignores them.
ClauseRecords as_records(const Clauses& clauses)
{
    std::vector<int32_t> records;
    for (const auto& clause : clauses) {
        records.push_back(static_cast<int32_t>(clause.size()));
        for (uint32_t v : clause)
            records.push_back(static_cast<int32_t>(2 * v + (v % 3 == 0)));
    }
    return ClauseRecords(std::move(records));
}

// Steps from the seeds to each variable (-1 unreached), never going on from
// an excluded clause or a variable in more than `hub` clauses.
std::vector<int> distances(uint32_t n, const Clauses& clauses, const std::vector<uint8_t>& excluded,
                           const std::vector<uint32_t>& seeds, uint32_t hub)
{
    // Degrees count kept clauses only, and a variable repeated within a clause counts once per
    // occurrence.
    std::vector<uint32_t> degree(n, 0);
    std::vector<bool> kept;
    for (const auto& clause : clauses) {
        // A clause of one literal connects nothing, so it neither carries steps nor adds to a
        // degree.
        bool keep = clause.size() >= 2;
        for (uint32_t v : clause)
            keep = keep && !excluded[v];
        kept.push_back(keep);
        if (keep)
            for (uint32_t v : clause)
                ++degree[v];
    }
    std::vector<int> d(n, -1);
    for (uint32_t s : seeds)
        d[s] = 0;
    // Sweeps until nothing changes. Distances only ever decrease once set, so the loop ends.
    for (bool changed = true; changed;) {
        changed = false;
        for (size_t c = 0; c < clauses.size(); ++c) {
            if (!kept[c])
                continue;
            // The nearest member allowed to pass a step on. A variable above the hub limit keeps
            // its own distance but is skipped here, even when it is a seed.
            int best = -1;
            for (uint32_t v : clauses[c])
                if (d[v] >= 0 && degree[v] <= hub && (best < 0 || d[v] < best))
                    best = d[v];
            if (best < 0)
                continue;
            for (uint32_t v : clauses[c])
                if (d[v] < 0 || d[v] > best + 1) {
                    d[v] = best + 1;
                    changed = true;
                }
        }
    }
    return d;
}

TEST(ClauseGraph, NeighbourhoodsMatchTheDistances)
{
    for (uint32_t seed = 1; seed <= 60; ++seed) {
        std::mt19937 rng(seed);
        const uint32_t n = 10 + rng() % 30;
        Clauses clauses;
        for (uint32_t c = 0, m = n + rng() % n; c < m; ++c) {
            std::vector<uint32_t> clause;
            // Draws may repeat a variable within a clause or give a single literal.
            for (uint32_t k = 0, length = 1 + rng() % 3; k < length; ++k)
                clause.push_back(rng() % n);
            clauses.push_back(clause);
        }
        // Every fifth seed variable 0 is a hub; sometimes a variable is excluded.
        if (seed % 5 == 0)
            for (uint32_t k = 0; k <= ClauseGraph::kHubDegree; ++k)
                clauses.push_back({0, 1 + k % (n - 1)});
        std::vector<uint8_t> excluded(n, 0);
        if (seed % 3 == 0)
            excluded[rng() % n] = 1;
        ClauseGraph graph(n, as_records(clauses), excluded);
        // The seeds may coincide or name the excluded variable; either way their distance is 0.
        std::vector<uint32_t> seeds{static_cast<uint32_t>(rng() % n),
                                    static_cast<uint32_t>(rng() % n)};
        const std::vector<int> d = distances(n, clauses, excluded, seeds, ClauseGraph::kHubDegree);
        for (uint32_t radius = 0; radius <= 5; ++radius) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << " radius " << radius);
            std::vector<uint32_t> out;
            // The limit n cannot be exceeded, since there are only n variables.
            ASSERT_TRUE(graph.neighbourhood(seeds, radius, n, out));
            std::set<uint32_t> expected;
            for (uint32_t v = 0; v < n; ++v)
                if (d[v] >= 0 && d[v] <= static_cast<int>(radius))
                    expected.insert(v);
            EXPECT_EQ(std::set<uint32_t>(out.begin(), out.end()), expected);
            // The set comparison above hides duplicates; equal sizes show that each variable is
            // reported once.
            EXPECT_EQ(out.size(), expected.size());
            EXPECT_EQ(out[0], seeds[0]);
            // Past the limit: false and no more than one over it.
            if (expected.size() > 2) {
                // One less than the full size, so the search must stop on the last variable: with
                // 5 expected the limit is 4 and out ends with 5 entries.
                const uint32_t limit = static_cast<uint32_t>(expected.size()) - 1;
                EXPECT_FALSE(graph.neighbourhood(seeds, radius, limit, out));
                EXPECT_EQ(out.size(), limit + 1);
            }
        }
    }
}

}  // namespace
