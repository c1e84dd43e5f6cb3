/*
 * Checks that ternary vectors store the values 0, 1 and 2 (don't-care) independently, and that
 * covering follows the place-by-place rule. Covering is tried on hand-picked pairs and then on
 * random cubes against a direct loop over the values. Cube lists are checked for their universal
 * cube and for what a move leaves behind.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "boolean/cube_list.h"
#include "boolean/ternary_vector.h"

namespace {

TernaryVector cube(const std::vector<uint32_t>& values)
{
    TernaryVector v(static_cast<uint32_t>(values.size()));
    for (uint32_t i = 0; i < values.size(); ++i)
        v.set(i, values[i]);
    return v;
}

TEST(TernaryVector, WordsAndValues)
{
    EXPECT_EQ(TernaryVector(16).word_count(), 2u);
    EXPECT_EQ(TernaryVector(15).word_count(), 1u);
    EXPECT_EQ(TernaryVector(0).word_count(), 0u);
    EXPECT_EQ(TernaryVector(0).words(), nullptr);

    TernaryVector v(40);
    for (uint32_t i = 0; i < 40; ++i)
        EXPECT_EQ(v.get(i), 0u);
    // Across the word boundary: every value on every variable, neighbours untouched.
    for (uint32_t i = 0; i < 40; ++i) {
        // The writes follow each other without a reset, so each one must replace the old value
        // fully. A 3 reads back as 1.
        v.set(i, 2);
        EXPECT_EQ(v.get(i), 2u);
        v.set(i, 1);
        EXPECT_EQ(v.get(i), 1u);
        v.set(i, 3);
        EXPECT_EQ(v.get(i), 1u);
        if (i > 0) {
            EXPECT_EQ(v.get(i - 1), (i - 1) % 3);
        }
        // Leaves the pattern that the neighbour check of the next round and the final loop expect.
        v.set(i, i % 3);
    }
    for (uint32_t i = 0; i < 40; ++i)
        EXPECT_EQ(v.get(i), i % 3);
    TernaryVector copy = TernaryVector::copy(v);
    v.set(0, 1);
    EXPECT_EQ(copy.get(0), 0u);
}

TEST(TernaryVector, Covers)
{
    struct Case {
        std::vector<uint32_t> a, b;
        bool covers;
    };
    const Case cases[] = {
        {{0, 2, 1}, {0, 1, 1}, true},  {{0, 2, 1}, {0, 0, 1}, true}, {{0, 2, 1}, {1, 0, 1}, false},
        {{0, 2, 1}, {0, 0, 2}, false}, {{2, 2, 2}, {1, 0, 2}, true}, {{1, 0}, {1, 0}, true},
        {{1, 0}, {1, 2}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cube(c.a).covers(cube(c.b)), c.covers)
            << ::testing::PrintToString(c.a) << " over " << ::testing::PrintToString(c.b);
    // Random cubes across word boundaries: a covers b exactly when every
    // place of a is a don't-care or b's value.
    std::mt19937 rng(7);
    for (uint32_t round = 0; round < 2000; ++round) {
        const uint32_t n = 1 + rng() % 70;
        std::vector<uint32_t> a(n), b(n);
        for (uint32_t i = 0; i < n; ++i) {
            b[i] = rng() % 3;
            // Mostly copies b, because independent values would differ in about 4 of 9 places and
            // long cubes would almost never be covered.
            a[i] = rng() % 4 == 0 ? 2 : rng() % 8 == 0 ? rng() % 3 : b[i];
        }
        bool expected = true;
        for (uint32_t i = 0; i < n; ++i)
            expected = expected && (a[i] == 2 || a[i] == b[i]);
        EXPECT_EQ(cube(a).covers(cube(b)), expected) << ::testing::PrintToString(a);
    }
}

TEST(CubeList, UniverseAndMove)
{
    CubeList universe(3, true);
    ASSERT_EQ(universe.size(), 1u);
    // The pairs include a = b = 2, and only a cube of three don't-cares covers that one.
    for (uint32_t a = 0; a < 3; ++a)
        for (uint32_t b = 0; b < 3; ++b)
            EXPECT_TRUE(universe.cubes[0].covers(cube({a, b, 2})));
    EXPECT_EQ(CubeList(3).size(), 0u);

    CubeList moved(std::move(universe));
    EXPECT_EQ(moved.size(), 1u);
    EXPECT_EQ(moved.variable_count, 3u);
    // A moved-from list must be empty, not merely valid, so its size is read on purpose after the
    // move.
    EXPECT_EQ(universe.size(), 0u);
}

}  // namespace
