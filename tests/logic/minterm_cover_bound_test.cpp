#include <gtest/gtest.h>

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

TEST(MintermCoverBound, NeverExceedsTheFewestLiterals)
{
    std::mt19937 rng(84);
    for (int round = 0; round < 300; ++round) {
        const uint32_t n = 2 + rng() % 4;
        const uint32_t on =
            static_cast<uint32_t>(rng()) & static_cast<uint32_t>(rng()) & row_mask(n);
        const uint32_t off = static_cast<uint32_t>(rng()) & ~on & row_mask(n);
        MintermCoverBound bound(n);
        const uint32_t exact = fewest_literals(n, on, off, 0, 0, UINT32_MAX);
        const uint32_t lower = bound.lower_bound(minterm_cover(on, n), minterm_cover(off, n));
        EXPECT_LE(lower, exact) << n << " " << on << " " << off;
        // The bound keeps no state from one call to the next.
        EXPECT_EQ(bound.lower_bound(minterm_cover(on, n), minterm_cover(off, n)), lower);
    }
}

TEST(MintermCoverBound, CountsTheForcedLiteralsOfMintermsApart)
{
    // 000 and 111 with every other minterm OFF: two cubes of three literals.
    MintermCoverBound bound(3);
    EXPECT_EQ(bound.lower_bound(cover(3, "000\n111"), cover(3, "100\n010\n001\n110\n101\n011")),
              6u);
    // Without OFF minterms nothing is forced.
    EXPECT_EQ(bound.lower_bound(cover(3, "000\n111"), CubeList(3)), 0u);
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
