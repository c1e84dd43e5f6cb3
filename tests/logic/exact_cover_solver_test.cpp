/*
 * Checks ExactCoverSolver against constraints given as cube pairs: a cover that meets a pair's
 * first cube must meet its second too. Small fixed problems pin down exclusion chains, cycles and
 * early stopping, while random ones compare the solver with cover_minimise, with the constraints
 * themselves, or with its own search with pruning off. Where row tables are used, a 32-bit word
 * holds one bit per vertex, so set operations are bitwise. Tests that need to know how far the
 * search went raise g_verbosity, count minimisation headers in the captured stderr, and restore
 * the level.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "cover_tables.h"
#include "logic/cover_operations.h"
#include "logic/exact_cover_solver.h"
#include "runtime/exit_status.h"
#include "runtime/verbosity.h"

namespace {

using namespace covertest;

// Bit i of r becomes variable i, so minterm(1, 3) is 100 and minterm(6, 3) is 011. The numbering
// has to agree with minterm_cover and cover_table, because the witness test mixes all three.
TernaryVector minterm(uint32_t r, uint32_t n)
{
    TernaryVector m(n);
    for (uint32_t i = 0; i < n; ++i)
        m.set(i, (r >> i) & 1);
    return m;
}

// Works on a copy, so a shuffled cover handed to the solver keeps its order.
CubeList sorted(CubeList c)
{
    std::sort(c.cubes.begin(), c.cubes.end(), cube_less);
    return c;
}

TEST(ExactCoverSolver, WithoutPairsItIsTheMinimisationOfTheSortedCovers)
{
    std::mt19937 rng(81);
    for (int round = 0; round < 50; ++round) {
        uint32_t n = 2 + rng() % 3;
        uint32_t on = static_cast<uint32_t>(rng()) & row_mask(n);
        // Removing the ON rows keeps the two sets disjoint; rows in neither are don't-cares.
        uint32_t off = static_cast<uint32_t>(rng()) & ~on & row_mask(n);
        CubeList on_cover = minterm_cover(on, n), off_cover = minterm_cover(off, n);
        // The solver gets the ON cubes out of order, so the comparison fails if its result depends
        // on the order of its input.
        std::shuffle(on_cover.cubes.begin(), on_cover.cubes.end(), rng);
        ExactCoverSolver solver(on_cover, off_cover, {});
        EXPECT_EQ(cover_to_string(solver.solve()),
                  cover_to_string(cover_minimise(sorted(on_cover), sorted(off_cover))));
    }
}

TEST(ExactCoverSolver, ExcludedSecondCubesExcludeTheirChains)
{
    // 101 is OFF, (100, 101) and (110, 100) exclude 100 and then 110.
    CubeList on = cover(3, "111"), off = cover(3, "000\n101");
    std::vector<CubePair> pairs{{cube("100"), cube("101")}, {cube("110"), cube("100")}};
    ExactCoverSolver solver(on, off, pairs);
    CubeList result = solver.solve();
    EXPECT_EQ(cover_to_string(result),
              cover_to_string(cover_minimise(on, cover(3, "000\n100\n101\n110"))));
    uint32_t t = cover_table(result);
    for (const char* excluded : {"100", "110", "101", "000"})
        EXPECT_EQ(t & cube_table(cube(excluded), 3), 0u) << excluded;
}

TEST(ExactCoverSolver, ARelaxationThatKeepsThePairsEndsTheSearch)
{
    // OFF is x0' and 11- can only grow to 1--, which holds both cubes of the pair.
    CubeList on = cover(3, "111\n110"), off = cover(3, "000\n001\n010\n011");
    std::vector<CubePair> pairs{{cube("100"), cube("101")}};
    uint32_t saved = g_verbosity;
    g_verbosity = 6;
    testing::internal::CaptureStderr();
    CubeList result = ExactCoverSolver(on, off, pairs).solve();
    std::string log = testing::internal::GetCapturedStderr();
    g_verbosity = saved;
    EXPECT_EQ(cover_to_string(result), "1--");
    size_t minimisations = 0;
    for (size_t at = log.find("\nMinimisation ON-set:\n"); at != std::string::npos;
         at = log.find("\nMinimisation ON-set:\n", at + 1))
        ++minimisations;
    EXPECT_EQ(minimisations, 1u);
}

TEST(ExactCoverSolver, ACycleOfPairsIsTakenWholeAndTiesGoToExclusion)
{
    // Including 01 and 10 gives 1- + -1, excluding them gives 11: two
    // literals each way, so the exclusion stands.
    CubeList on = cover(2, "11"), off = cover(2, "00");
    // Each cube requires the other, so both are in or both out. With only 00 OFF, 11 could grow to
    // 1-, but that holds 10 without 01 and breaks the first pair.
    std::vector<CubePair> pairs{{cube("01"), cube("10")}, {cube("10"), cube("01")}};
    CubeList result = ExactCoverSolver(on, off, pairs).solve();
    EXPECT_EQ(cover_to_string(result), "11");
}

TEST(ExactCoverSolver, RandomFeasibleProblemsAreSolvedWithinTheirConstraints)
{
    std::mt19937 rng(82);
    for (int round = 0; round < 60; ++round) {
        uint32_t n = 3 + rng() % 2;
        uint32_t rows = 1u << n;
        // A witness function makes every problem feasible.
        uint32_t witness = static_cast<uint32_t>(rng()) & row_mask(n);
        // ON is drawn from inside the witness and OFF from outside it, so the witness satisfies
        // both.
        uint32_t on = witness & static_cast<uint32_t>(rng()) & static_cast<uint32_t>(rng());
        uint32_t off =
            ~witness & static_cast<uint32_t>(rng()) & static_cast<uint32_t>(rng()) & row_mask(n);
        std::vector<CubePair> pairs;
        for (int k = 0; k < 6; ++k) {
            uint32_t a = rng() % rows, b = rng() % rows;
            bool a_in = (witness >> a) & 1, b_in = (witness >> b) & 1;
            // Drops just the pairs the witness would break, those with a inside and b outside. The
            // witness therefore meets every pair kept.
            if (a != b && (!a_in || b_in))
                pairs.emplace_back(minterm(a, n), minterm(b, n));
        }
        CubeList result =
            ExactCoverSolver(minterm_cover(on, n), minterm_cover(off, n), pairs).solve();
        uint32_t t = cover_table(result);
        EXPECT_EQ(on & ~t, 0u);
        EXPECT_EQ(t & off, 0u);
        for (const CubePair& p : pairs) {
            bool first = (t & cube_table(p.first, n)) != 0,
                 second = (t & cube_table(p.second, n)) != 0;
            EXPECT_TRUE(!first || second)
                << cube_to_string(p.first) << " -> " << cube_to_string(p.second);
        }
    }
}

TEST(ExactCoverSolver, PruningKeepsTheCoverOfTheExhaustiveSearch)
{
    // Random minterm problems with chains and cycles of pairs over the codes
    // in neither cover, some wide enough for the bound to cut subtrees.
    std::mt19937 rng(83);
    int branched = 0;
    for (int round = 0; round < 300; ++round) {
        // Six variables give 64 rows, more than a 32-bit table can hold, so this test keeps a kind
        // per row and compares covers as text.
        uint32_t n = 4 + rng() % 3;
        uint32_t rows = 1u << n;
        std::vector<int> kind(rows);
        for (int& k : kind)
            k = static_cast<int>(rng() % 4);  // 0 OFF, 1 ON, else paired or open
        CubeList on(n), off(n);
        std::vector<uint32_t> open;
        for (uint32_t r = 0; r < rows; ++r) {
            if (kind[r] == 0)
                off.cubes.push_back(minterm(r, n));
            else if (kind[r] == 1)
                on.cubes.push_back(minterm(r, n));
            else
                open.push_back(r);
        }
        std::vector<CubePair> pairs;
        for (int k = 0; k < static_cast<int>(rng() % 24); ++k) {
            uint32_t a = rng() % rows, b = rng() % rows;
            // Pairs with both codes already fixed as ON or OFF are dropped about half the time,
            // which favours pairs that touch an undecided code.
            if (a == b || (kind[a] < 2 && kind[b] < 2 && rng() % 2))
                continue;
            pairs.emplace_back(minterm(a, n), minterm(b, n));
        }
        ExactCoverSolver pruned(on, off, pairs);
        ExactCoverSolver exhaustive(on, off, pairs);
        exhaustive.set_pruning(false);
        uint32_t saved = g_verbosity;
        g_verbosity = 6;
        testing::internal::CaptureStderr();
        const std::string expected = cover_to_string(exhaustive.solve());
        const std::string log = testing::internal::GetCapturedStderr();
        g_verbosity = saved;
        // The first and last header differ only when there are at least two, so this adds 1 for
        // each problem where the exhaustive search minimised more than once.
        branched += log.find("\nMinimisation ON-set:\n") != log.rfind("\nMinimisation ON-set:\n");
        EXPECT_EQ(cover_to_string(pruned.solve()), expected) << round;
    }
    // Without enough branching problems, pruning would have nothing to cut and the equality above
    // would prove little.
    EXPECT_GT(branched, 50);
}

TEST(ExactCoverSolver, StopsOnceTheExitStatusIsAnError)
{
    CubeList on = cover(2, "11"), off = cover(2, "00");
    std::vector<CubePair> pairs{{cube("01"), cube("10")}, {cube("10"), cube("01")}};
    // The statement runs in a child process, so the raised status does not reach other tests. The
    // same problem gives 11 in the cycle test, so an empty cover here shows that the solver
    // stopped; the child reports that as exit code 0.
    EXPECT_EXIT(
        {
            raise_exit_status(2);
            CubeList result = ExactCoverSolver(on, off, pairs).solve();
            exit(result.cubes.empty() ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

}  // namespace
