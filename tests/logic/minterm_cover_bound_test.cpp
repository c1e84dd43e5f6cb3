#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <random>

#include "cover_tables.h"
#include "logic/minterm_cover_bound.h"

namespace {

using namespace covertest;

// The fewest literals of a cover of the ON minterms by cubes that meet no
// OFF minterm: the first uncovered ON minterm takes every such cube that
// holds it in turn.
uint32_t fewest_literals(uint32_t n, uint32_t on, uint32_t off, uint32_t covered, uint32_t spent,
                         uint32_t best)
{
    const uint32_t left = on & ~covered;
    if (left == 0)
        return spent;
    const uint32_t m = static_cast<uint32_t>(std::countr_zero(left));
    for (uint32_t raised = 0; raised < (1u << n); ++raised) {
        uint32_t rows = 0;
        for (uint32_t r = 0; r < (1u << n); ++r)
            if (((r ^ m) & ~raised) == 0)
                rows |= 1u << r;
        if (rows & off)
            continue;
        const uint32_t literals = n - static_cast<uint32_t>(std::popcount(raised));
        if (spent + literals < best)
            best = fewest_literals(n, on, off, covered | rows, spent + literals, best);
    }
    return best;
}

// The first minterms of a table (`keep` of them), and the rest after them.
CubeList first_minterms(uint32_t table, uint32_t n, size_t keep)
{
    CubeList all = minterm_cover(table, n);
    all.cubes.resize(std::min(keep, all.cubes.size()));
    return all;
}

TEST(MintermCoverBound, NeverExceedsTheFewestLiterals)
{
    // Asked from the whole lists and from their first parts, the rest added;
    // every fourth problem has many ON minterms and few OFF ones, where
    // the minterms kept apart are many and swapped the most.
    std::mt19937 rng(84);
    for (int round = 0; round < 400; ++round) {
        const uint32_t n = 2 + rng() % 4;
        const uint32_t a = static_cast<uint32_t>(rng()), b = static_cast<uint32_t>(rng());
        const uint32_t on = (round % 4 == 3 ? a | b : a & b) & row_mask(n);
        const uint32_t off = static_cast<uint32_t>(rng()) &
                             (round % 4 == 3 ? static_cast<uint32_t>(rng()) : ~0u) & ~on &
                             row_mask(n);
        const CubeList on_cover = minterm_cover(on, n), off_cover = minterm_cover(off, n);
        const uint32_t exact = fewest_literals(n, on, off, 0, 0, UINT32_MAX);
        MintermCoverBound whole(on_cover, off_cover);
        MintermCoverBound grown(first_minterms(on, n, rng() % 4),
                                first_minterms(off, n, rng() % 8));
        const uint32_t lower = whole.lower_bound(on_cover, off_cover);
        EXPECT_LE(lower, exact) << n << " " << on << " " << off;
        EXPECT_LE(grown.lower_bound(on_cover, off_cover), exact) << n << " " << on << " " << off;
        // Nothing stays from one question to the next; `enough` stops the count.
        EXPECT_EQ(whole.lower_bound(on_cover, off_cover), lower);
        EXPECT_GE(whole.lower_bound(on_cover, off_cover, lower / 2), lower / 2);
    }
}

TEST(MintermCoverBound, CountsTheForcedLiteralsOfMintermsApart)
{
    // 000 and 111 with every other minterm OFF: two cubes of three literals,
    // also when the OFF minterms come after the question's start.
    const CubeList on = cover(3, "000\n111"), off = cover(3, "100\n010\n001\n110\n101\n011");
    MintermCoverBound bound(on, off);
    EXPECT_EQ(bound.lower_bound(on, off), 6u);
    MintermCoverBound later(cover(3, "000"), CubeList(3));
    EXPECT_EQ(later.lower_bound(on, off), 6u);
    // Without OFF minterms nothing is forced.
    EXPECT_EQ(later.lower_bound(on, CubeList(3)), 0u);
}

TEST(MintermCoverBound, AppliesToDisjointMintermListsOnly)
{
    const CubeList a = cover(3, "000\n011"), b = cover(3, "111"), wide = cover(3, "1-0");
    EXPECT_TRUE(MintermCoverBound::applies(3, {&a, &b}));
    EXPECT_FALSE(MintermCoverBound::applies(3, {&a, &wide}));
    EXPECT_FALSE(MintermCoverBound::applies(3, {&a, &a}));
    EXPECT_FALSE(MintermCoverBound::applies(MintermCoverBound::kMaxVariables + 1, {}));
    EXPECT_FALSE(MintermCoverBound::applies(0, {}));
}

}  // namespace
