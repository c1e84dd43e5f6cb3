/*
 * Checks complementing, minimising and the conversion to and from espresso families. Random
 * results are judged by their truth tables, which limits those covers to five variables because a
 * table is one 32-bit word. The conversion test compares value by value instead, so it can use
 * wider cubes. Fixed seeds make a failing round repeat.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "cover_tables.h"
#include "logic/cover_families.h"
#include "logic/cover_operations.h"
#include "logic/cube_text.h"

namespace {

using namespace covertest;

TEST(CoverComplement, IsTheComplementOnRandomCovers)
{
    std::mt19937 rng(41);
    for (int round = 0; round < 200; ++round) {
        uint32_t n = 1 + rng() % 5;
        CubeList c = random_cover(rng, n, 6);
        CubeList r = cover_complement(c);
        EXPECT_EQ(r.variable_count, n);
        EXPECT_TRUE(cover_has_uniform_width(r));
        // ~ also sets the bits above the last row, so the mask is needed below five variables: two
        // variables have four rows and keep only the low four bits.
        EXPECT_EQ(cover_table(r), ~cover_table(c) & row_mask(n)) << cover_to_string(c);
    }
    // A cover without cubes is the constant 0, so its complement is the single all-free cube.
    EXPECT_EQ(cover_to_string(cover_complement(CubeList(2))), "--");
}

// Prime: dropping any literal of the cube meets the function.
bool is_prime_implicant(const TernaryVector& c, uint32_t n, uint32_t function)
{
    // A cube with a row outside the function is not an implicant at all.
    if ((cube_table(c, n) & ~function) != 0)
        return false;
    for (uint32_t i = 0; i < n; ++i) {
        if (c.get(i) == 2)
            continue;
        // Freeing one literal at a time is enough, since any larger cube around c contains one of
        // these. With the function 11- + 1-1, the cube 111 fails because 11- still fits.
        TernaryVector wider = c;
        wider.set(i, 2);
        if ((cube_table(wider, n) & ~function) == 0)
            return false;
    }
    return true;
}

TEST(UnateCoverComplement, AllPrimesOfTheComplement)
{
    std::mt19937 rng(42);
    for (int round = 0; round < 100; ++round) {
        // Negative unate: 0 or don't care, like the difference sets of synthesis.
        uint32_t n = 1 + rng() % 5;
        CubeList c(n);
        // A count of 0 is wanted too: the cover is then constant 0 and its complement has one
        // prime, the all-free cube.
        uint32_t count = rng() % 5;
        for (uint32_t k = 0; k < count; ++k) {
            TernaryVector t(n);
            for (uint32_t i = 0; i < n; ++i)
                t.set(i, rng() % 2 ? 0 : 2);
            c.cubes.push_back(t);
        }
        uint32_t complement = ~cover_table(c) & row_mask(n);
        CubeList r = unate_cover_complement(c);
        EXPECT_EQ(cover_table(r), complement) << cover_to_string(c);
        for (const TernaryVector& p : r.cubes)
            EXPECT_TRUE(is_prime_implicant(p, n, complement)) << cube_to_string(p);
        // A unate function's complete sum is its only prime cover: count them.
        uint32_t primes = 0;
        TernaryVector t(n);
        uint32_t codes = 1;
        for (uint32_t i = 0; i < n; ++i)
            codes *= 3;
        // Each code is a cube written in base 3, lowest digit first, with digit 2 for a free
        // variable. For n = 2, code 5 gives the digits 2 and 1, the cube -1.
        for (uint32_t code = 0; code < codes; ++code) {
            uint32_t x = code;
            for (uint32_t i = 0; i < n; ++i, x /= 3)
                t.set(i, x % 3);
            primes += is_prime_implicant(t, n, complement);
        }
        // Every prime of a unate function is essential, so the table check above already forces
        // all of them in. Equal counts then rule out duplicates.
        EXPECT_EQ(r.size(), primes) << cover_to_string(c);
    }
    // A binate cover still gets its complement.
    CubeList binate = cover(2, "1-\n01");
    EXPECT_EQ(cover_table(unate_cover_complement(binate)), ~cover_table(binate) & row_mask(2));
    // The complement of x0' + x1' x2' is x0 (x1 + x2), which gives 11- and 1-1. Sorting makes the
    // text independent of the order in which the primes are returned.
    CubeList r = unate_cover_complement(cover(3, "0--\n-00"));
    std::sort(r.cubes.begin(), r.cubes.end(), cube_less);
    EXPECT_EQ(cover_to_string(r), "11-\n1-1");
}

TEST(CoverMinimise, ContainsOnAvoidsOffSorted)
{
    std::mt19937 rng(43);
    for (int round = 0; round < 200; ++round) {
        uint32_t n = 1 + rng() % 5;
        uint32_t on_table = static_cast<uint32_t>(rng()) & row_mask(n);
        // OFF is drawn outside ON, so the two never overlap. Rows in neither are don't cares, and
        // the result may take either value there.
        uint32_t off_table = static_cast<uint32_t>(rng()) & ~on_table & row_mask(n);
        CubeList on = minterm_cover(on_table, n), off = minterm_cover(off_table, n);
        CubeList f = cover_minimise(on, off);
        EXPECT_EQ(f.variable_count, n);
        uint32_t t = cover_table(f);
        EXPECT_EQ(on_table & ~t, 0u);
        EXPECT_EQ(t & off_table, 0u);
        EXPECT_TRUE(std::is_sorted(f.cubes.begin(), f.cubes.end(), cube_less));
        if (on_table == 0) {
            EXPECT_TRUE(f.cubes.empty());
        } else if (off_table == 0) {
            EXPECT_EQ(cover_to_string(f), std::string(n, '-'));
        }
    }
}

TEST(CoverFamilies, EveryValueCrossesToTheKitAndBack)
{
    std::mt19937 rng(44);
    // The widths sit on both sides of 16 and 32 variables, where packed words fill up, and include
    // the empty cube.
    for (uint32_t n : {0u, 1u, 15u, 16u, 17u, 31u, 32u, 33u, 47u, 70u}) {
        CubeList c(n);
        for (int k = 0; k < 20; ++k)
            c.cubes.push_back(random_cube(rng, n));
        FamilyPtr family = cover_to_espresso(c);
        ASSERT_EQ(family->count(), 20);
        ASSERT_EQ(family->variables(), static_cast<int>(n));
        for (int k = 0; k < 20; ++k)
            for (uint32_t i = 0; i < n; ++i) {
                const uint32_t v = c.cubes[k].get(i);
                EXPECT_EQ(family->value(k, static_cast<int>(i)), v == 0   ? SIS_VALUE_0
                                                                 : v == 1 ? SIS_VALUE_1
                                                                          : SIS_VALUE_DC);
            }
        EXPECT_EQ(cover_to_string(espresso_to_cover(*family)), cover_to_string(c));
        // The bits past the last variable stay clear.
        if (n % 32 != 0) {
            for (int k = 0; k < 20; ++k)
                EXPECT_EQ(family->words(k)[n / 32] >> (2 * (n % 32)), 0u) << n;
        }
    }
}

TEST(CoverMinimise, EdgeCases)
{
    EXPECT_EQ(cover_minimise(CubeList(3), CubeList(3)).variable_count, 3u);
    // With both sets empty, the empty cover wins over the all-free cube.
    EXPECT_TRUE(cover_minimise(CubeList(3), CubeList(3)).cubes.empty());
    EXPECT_EQ(cover_to_string(cover_minimise(cover(2, "01"), CubeList(2))), "--");
    // ON 01, 10, 11 and OFF 00 cover every minterm: x0 + x1 in cube order.
    EXPECT_EQ(cover_to_string(cover_minimise(cover(2, "01\n10\n11"), cover(2, "00"))), "1-\n-1");
}

}  // namespace
