/*
 * Runs HittingSetSolver on small hand-made and random families of sets and checks the ids it
 * picks. A solver takes its sets through add_set, compute returns the chosen ids, and clear must
 * come before an unrelated family goes into the same solver. Results are judged by expect_hits_all
 * for validity, by size, and by singleton ids standing at the front in insertion order. Where
 * several answers are equally good, the tests fix the size but leave the ids open.
 */
#include "model/hitting_set.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <vector>

namespace {

using Sets = std::vector<std::vector<uint32_t>>;

void expect_hits_all(const Sets& sets, const std::vector<uint32_t>& result)
{
    const std::set<uint32_t> chosen(result.begin(), result.end());
    EXPECT_EQ(chosen.size(), result.size()) << "an id taken twice";
    for (const auto& s : sets) {
        if (s.empty())
            continue;
        EXPECT_TRUE(
            std::any_of(s.begin(), s.end(), [&](uint32_t x) { return chosen.count(x) > 0; }));
    }
}

struct HitCase {
    const char* name;
    Sets sets;
    std::vector<uint32_t> expected;  // exact result, or empty to check its size only
    size_t size;
};

TEST(HittingSet, Cases)
{
    // In the last row 9 lies in three of the four sets; once it is taken just {1, 2} is left,
    // which gives size 2.
    const std::vector<HitCase> cases = {
        {"only singletons, in insertion order", {{7}, {3}, {9}, {3}}, {7, 3, 9}, 3},
        {"shared id", {{1, 2}, {2, 3}}, {2}, 1},
        {"disjoint pairs", {{1, 2}, {3, 4}}, {}, 2},
        {"singleton twice, then a set it hits", {{5}, {5}, {5, 6}}, {5}, 1},
        {"set hit by a later singleton", {{5, 6}, {6}}, {6}, 1},
        {"large singleton id", {{5000}, {5000, 1}, {2, 3}}, {}, 2},
        {"repeated id inside a set", {{4, 4}, {4, 5, 5}, {6, 5}}, {}, 2},
        {"greedy picks the most frequent id", {{1, 9}, {2, 9}, {3, 9}, {1, 2}}, {}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HittingSetSolver solver;
        for (const auto& s : c.sets)
            solver.add_set(s);
        const std::vector<uint32_t> result = solver.compute();
        expect_hits_all(c.sets, result);
        EXPECT_EQ(result.size(), c.size);
        if (!c.expected.empty()) {
            EXPECT_EQ(result, c.expected);
        }
    }
}

TEST(HittingSet, LargeSingletonGrowsTakenAndClearResets)
{
    HittingSetSolver solver;
    EXPECT_EQ(solver.taken_bit_count(), 1024u);
    solver.add_set({5000});
    // 10004 is 2 * 5000 + 4, so the growth goes well past the one bit that was needed.
    EXPECT_EQ(solver.taken_bit_count(), 10004u);
    solver.add_set({1, 2});
    EXPECT_EQ(solver.compute().front(), 5000u);
    solver.clear();
    // If the bit of 5000 outlived clear(), this set would count as hit already and the result
    // would hold id 1 alone.
    solver.add_set({5000, 7});
    solver.add_set({1});
    solver.add_set({1});
    const std::vector<uint32_t> result = solver.compute();
    ASSERT_EQ(result.size(), 2u);
    EXPECT_EQ(result[0], 1u);
    EXPECT_TRUE(result[1] == 5000u || result[1] == 7u);
}

TEST(HittingSet, EmptySetIsIgnored)
{
    HittingSetSolver solver;
    solver.add_set({});
    solver.add_set({1, 2});
    EXPECT_EQ(solver.compute().size(), 1u);
}

TEST(HittingSet, RandomSetsAreHitAndSingletonsComeFirst)
{
    std::mt19937 rng(11);
    HittingSetSolver solver;
    for (int round = 0; round < 200; ++round) {
        Sets sets;
        const int count = 1 + static_cast<int>(rng() % 15);
        const uint32_t ids = 2 + rng() % 20;
        for (int i = 0; i < count; ++i) {
            std::vector<uint32_t> s(1 + rng() % 4);
            for (auto& x : s)
                x = rng() % ids;
            sets.push_back(s);
        }
        for (const auto& s : sets)
            solver.add_set(s);
        const std::vector<uint32_t> result = solver.compute();
        expect_hits_all(sets, result);
        // Distinct ids of one-element sets in order of first appearance; {3, 3} has size 2 and
        // does not count.
        std::vector<uint32_t> singletons;
        for (const auto& s : sets)
            if (s.size() == 1 &&
                std::find(singletons.begin(), singletons.end(), s[0]) == singletons.end())
                singletons.push_back(s[0]);
        // std::equal reads as many entries of result as there are singletons, so a shorter result
        // must end the test here.
        ASSERT_GE(result.size(), singletons.size());
        EXPECT_TRUE(std::equal(singletons.begin(), singletons.end(), result.begin()));
        solver.clear();  // reused: the taken bits must be cleared
    }
}

}  // namespace
