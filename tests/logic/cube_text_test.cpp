/*
 * Checks the text form of cubes and covers, the cube order, the permutation of variables and the
 * width checks. The order is tested in two stages: cube_less is compared with plain string
 * comparison, and then serves as the reference for sort_cubes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "cover_tables.h"
#include "logic/cover_operations.h"
#include "logic/cube_text.h"

namespace {

using namespace covertest;

TEST(CubeText, TextsFlipAndRoundTrip)
{
    EXPECT_EQ(cover_to_string(cover(2, "10\n-1")), "10\n-1");
    // The text of an empty cover carries no width, which is why cover_from_string is given one.
    EXPECT_EQ(cover_to_string(CubeList(3)), "");
    TernaryVector c = cube("0-1");
    cube_flip_phases(c);
    EXPECT_EQ(cube_to_string(c), "1-0");
    EXPECT_EQ(cube_to_string(TernaryVector(0)), "");
}

TEST(CubeText, BadTextsAreRejected)
{
    // In turn: a bad character, a short row, a trailing newline, a space, a blank row, and the
    // digit 2, which is the stored code of a free variable but not its text.
    struct Case {
        const char* text;
        uint32_t n;
    } cases[] = {{"1x", 2}, {"10\n1", 2}, {"10\n", 2}, {"1 0", 3}, {"10\n\n01", 2}, {"012", 3}};
    for (const Case& c : cases) {
        // Width 7 matches none of the cases, so a width written before the failure would show.
        CubeList read(7, true);
        EXPECT_FALSE(cover_from_string(c.text, c.n, read)) << c.text;
        EXPECT_EQ(read.variable_count, 7u) << "left untouched";
    }
    TernaryVector t(1);
    EXPECT_FALSE(cube_from_string("1?", t));
}

// Texts compare with '0' < '1' < '-'.
std::string order_key(const TernaryVector& c)
{
    std::string s = cube_to_string(c);
    // In ASCII '-' comes before '0'. Replacing it with '2' puts free variables last.
    std::replace(s.begin(), s.end(), '-', '2');
    return s;
}

TEST(CubeOrder, AgreesWithTheTextOrder)
{
    std::mt19937 rng(31);
    for (int round = 0; round < 500; ++round) {
        TernaryVector a = random_cube(rng, 4), b = random_cube(rng, 4);
        EXPECT_EQ(cube_less(a, b), order_key(a) < order_key(b))
            << cube_to_string(a) << " " << cube_to_string(b);
    }
    // Wide cubes that differ in one variable, on either side of a word.
    for (uint32_t n : {15u, 16u, 17u, 33u, 40u}) {
        for (int round = 0; round < 200; ++round) {
            TernaryVector a = random_cube(rng, n), b = a;
            // The new value may equal the old one, which leaves b equal to a. Both comparisons
            // must then be false, so the swapped check below also tests that the order is strict.
            b.set(rng() % n, rng() % 3);
            if (round % 4 == 0)
                b.set(rng() % n, rng() % 3);
            EXPECT_EQ(cube_less(a, b), order_key(a) < order_key(b))
                << cube_to_string(a) << " " << cube_to_string(b);
            EXPECT_EQ(cube_less(b, a), order_key(b) < order_key(a));
        }
    }
    EXPECT_TRUE(cube_less(cube("111"), cube("00")) == false);
    // Width decides before content: as text 000 would come before 11, but the narrower cube goes
    // first.
    EXPECT_TRUE(cube_less(cube("11"), cube("000")));
}

TEST(CubeOrder, SortingAgreesWithTheComparison)
{
    // Narrow cubes sort by a key (of one width by its bytes), wide ones by
    // the comparison; duplicates and mixed widths included.
    std::mt19937 rng(32);
    for (uint32_t n : {1u, 3u, 16u, 17u, 32u, 33u, 40u})
        for (bool mixed : {true, false}) {
            std::vector<TernaryVector> cubes;
            // Every fifth cube repeats an earlier one, first at k = 4, so rng() % k always finds a
            // filled slot. In the mixed runs k = 0, 7, 14 and so on are one variable wider unless
            // they are repeats, so n = 16 also mixes in width 17.
            for (int k = 0; k < 300; ++k)
                cubes.push_back(k % 5 == 4 ? cubes[rng() % k]
                                           : random_cube(rng, k % 7 || !mixed ? n : n + 1));
            std::vector<TernaryVector> expected = cubes;
            // std::sort may swap equal cubes, which does no harm because the results are compared
            // by text.
            std::sort(expected.begin(), expected.end(), cube_less);
            sort_cubes(cubes);
            ASSERT_EQ(cubes.size(), expected.size());
            for (size_t k = 0; k < cubes.size(); ++k)
                EXPECT_EQ(cube_to_string(cubes[k]), cube_to_string(expected[k])) << n << " " << k;
        }
}

TEST(CoverSelectVariables, PermutesEveryCubeInPlace)
{
    std::mt19937 rng(32);
    for (int round = 0; round < 50; ++round) {
        CubeList c = random_cover(rng, 5, 6);
        // The move below hands over the cubes of c, so the comparison needs its own copy.
        CubeList before = c;
        std::vector<int> indices(5);
        std::iota(indices.begin(), indices.end(), 0);
        // indices[j] names the old variable that moves to position j: if the list starts with 2,
        // new variable 0 is old variable 2.
        std::shuffle(indices.begin(), indices.end(), rng);
        indices.push_back(0);  // extra entries are ignored
        CubeList after = cover_select_variables(std::move(c), indices);
        EXPECT_TRUE(c.cubes.empty());
        ASSERT_EQ(after.size(), before.size());
        EXPECT_EQ(after.variable_count, 5u);
        for (size_t k = 0; k < after.cubes.size(); ++k)
            for (uint32_t j = 0; j < 5; ++j)
                EXPECT_EQ(after.cubes[k].get(j),
                          before.cubes[k].get(static_cast<uint32_t>(indices[j])));
    }
}

TEST(CoverSelectVariables, TooFewOrBadIndicesEndTheProcess)
{
    EXPECT_DEATH(cover_select_variables(cover(3, "01-"), {0, 1}), "index per variable");
    // Three variables have the indices 0 to 2, so 3 is the first one out of range.
    EXPECT_DEATH(cover_select_variables(cover(3, "01-"), {0, 1, 3}), "out of range");
}

TEST(CoverWidths, MixedWidthsAreNeverReadPastACube)
{
    // The list declares three variables but gets a cube of one. Reading variable 1 or 2 of that
    // cube would run past its end, so both operations must stop on the width check first.
    CubeList mixed = cover(3, "01-");
    mixed.cubes.push_back(TernaryVector(1));
    EXPECT_FALSE(cover_has_uniform_width(mixed));
    EXPECT_DEATH(cover_complement(mixed), "different widths");
    EXPECT_DEATH(cover_minimise(mixed, CubeList(3)), "different widths");
}

}  // namespace
