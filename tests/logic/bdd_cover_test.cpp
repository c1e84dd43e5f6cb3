/*
 * Checks the conversions between cube covers and BDDs, and the helpers for BDD cubes, node lists
 * and four-part covers. Random covers become BDDs whose truth tables are compared with those of
 * the covers, and BDDs become covers that must convert back to the same handle. The other tests
 * use small hand-built functions whose literals, support, nodes or substituted parts can be worked
 * out on paper. A position in a cover is tied to a BDD variable through a vector of handles, so
 * positions and variable indices may differ.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "cover_tables.h"
#include "logic/bdd_conversions.h"
#include "logic/bdd_cover.h"
#include "boolean/bdd_manager.h"
#include "boolean/bdd_operations.h"

namespace {

using namespace covertest;
using namespace kxbdd;

constexpr uint32_t kN = 5;

// Bit r of the result is f's value where variables[j] takes bit j of r: with variables {v7, v2},
// row 2 sets v2 = 1 and v7 = 0. The 32-bit table holds at most five variables.
uint32_t bdd_table(const BddHandle& f, const std::vector<BddHandle>& variables)
{
    uint32_t table = 0;
    // Indexed by variable index, not position, hence sized for the whole manager; variables
    // outside the vector stay 0.
    std::vector<int> assignment(bdd_variable_count(), 0);
    for (uint32_t r = 0; r < (1u << variables.size()); ++r) {
        for (size_t j = 0; j < variables.size(); ++j)
            assignment[variables[j].top_index()] = (r >> j) & 1;
        if (bdd_eval(f, assignment))
            table |= 1u << r;
    }
    return table;
}

TEST(CoverToBdd, AgreesWithTheCoverOverAnyVariableVector)
{
    std::mt19937 rng(71);
    // Positions map to scattered variables.
    std::vector<BddHandle> variables{BddHandle::variable(7), BddHandle::variable(2),
                                     BddHandle::variable(9), BddHandle::variable(0),
                                     BddHandle::variable(4)};
    for (int round = 0; round < 200; ++round) {
        CubeList c = random_cover(rng, kN, 7);
        EXPECT_EQ(bdd_table(cover_to_bdd(c, variables), variables), cover_table(c))
            << cover_to_string(c);
        if (!c.cubes.empty()) {
            EXPECT_EQ(bdd_table(cube_to_bdd(c.cubes[0], variables), variables),
                      cube_table(c.cubes[0], kN));
        }
    }
    EXPECT_TRUE(cover_to_bdd(CubeList(kN), variables).is_zero());
    EXPECT_TRUE(cover_to_bdd(CubeList(kN, true), variables).is_one());
}

TEST(BddToMinCover, ExactSortedCoverOverTheSupport)
{
    std::mt19937 rng(72);
    std::vector<BddHandle> variables = bdd_variables(3, kN);
    for (int round = 0; round < 100; ++round) {
        BddHandle f = cover_to_bdd(random_cover(rng, kN, 6), variables);
        // Starts as a non-empty cover over nine variables, so stale cubes or a stale variable
        // count would fail the checks below.
        CubeList c(9, true);
        std::vector<BddHandle> support;
        bdd_to_min_cover(f, c, support);
        EXPECT_EQ(support, f.support_variables());
        EXPECT_EQ(c.variable_count, support.size());
        EXPECT_TRUE(std::is_sorted(c.cubes.begin(), c.cubes.end(), cube_less));
        // Equal functions have equal handles, so this compares the functions themselves.
        EXPECT_EQ(cover_to_bdd(c, support), f);
    }
    CubeList c;
    std::vector<BddHandle> support;
    bdd_to_min_cover(BddHandle::constant(true), c, support);
    EXPECT_EQ(cover_to_string(c), "");
    // The constant true is one cube without literals; its empty text does not show that the cube
    // is there, the size does.
    EXPECT_EQ(c.size(), 1u);
    bdd_to_min_cover(BddHandle::constant(false), c, support);
    EXPECT_EQ(c.size(), 0u);
    EXPECT_TRUE(support.empty());
}

TEST(BddCubeLiterals, CubesAndNonCubes)
{
    BddHandle v1 = BddHandle::variable(1), v2 = BddHandle::variable(2), v3 = BddHandle::variable(3);
    // Starts with a literal that must be replaced, not appended to.
    std::vector<BddHandle> literals{v1};
    EXPECT_TRUE(bdd_cube_literals(bdd_not(v3), literals));
    ASSERT_EQ(literals.size(), 1u);
    EXPECT_EQ(literals[0], bdd_not(v3));
    EXPECT_FALSE(bdd_cube_literals(bdd_or(v1, v2), literals));
    EXPECT_TRUE(bdd_cube_literals(bdd_and(bdd_and(v3, bdd_not(v1)), v2), literals));
    // The literals come back in variable order, though v3 was conjoined first.
    EXPECT_EQ(literals, (std::vector<BddHandle>{bdd_not(v1), v2, v3}));
    EXPECT_TRUE(bdd_cube_literals(BddHandle::constant(true), literals));
    EXPECT_TRUE(literals.empty());
    EXPECT_EQ(bdd_conjunction({bdd_not(v1), v2, v3}), bdd_and(bdd_and(v3, bdd_not(v1)), v2));
    EXPECT_TRUE(bdd_conjunction({}).is_one());
}

TEST(BddCoverSupport, SortedWithoutDuplicates)
{
    // Variable 5 occurs in two parts, variable 1 only complemented, and the constant adds nothing.
    BDDCover cover(BddHandle::variable(5), bdd_and(BddHandle::variable(2), BddHandle::variable(5)),
                   BddHandle::constant(true), bdd_not(BddHandle::variable(1)));
    EXPECT_EQ(bdd_cover_support(cover),
              (std::vector<BddHandle>{BddHandle::variable(1), BddHandle::variable(2),
                                      BddHandle::variable(5)}));
}

TEST(BddCoverCompose, EveryPartSubstituted)
{
    BddHandle a = BddHandle::variable(0), b = BddHandle::variable(1);
    BDDCover cover(a, bdd_and(a, b), bdd_not(a), b);
    // The identity substitution, indexed by variable; only entry 0 changes, so a AND b becomes b'
    // AND b, which is zero.
    std::vector<BddHandle> substitution = bdd_variables(0, bdd_variable_count());
    substitution[0] = bdd_not(b);
    BDDCover composed = bdd_cover_compose(cover, substitution);
    EXPECT_EQ(composed.er_plus, bdd_not(b));
    EXPECT_TRUE(composed.qr_plus.is_zero());
    EXPECT_EQ(composed.er_minus, b);
    EXPECT_EQ(composed.qr_minus, b);
    EXPECT_EQ(cover.er_plus, a) << "input unchanged";
}

TEST(BddNodes, RegularNodesByLevelConstantLast)
{
    BddHandle f = bdd_and(BddHandle::variable(3), BddHandle::variable(5));
    std::vector<BddHandle> nodes = bdd_nodes(f);
    // The nodes of v3 and v5 plus the constant.
    ASSERT_EQ(nodes.size(), 3u);
    EXPECT_EQ(nodes[0], f);
    EXPECT_EQ(nodes[1], BddHandle::variable(5));
    EXPECT_TRUE(nodes[2].is_one());
    EXPECT_TRUE(std::is_sorted(nodes.begin(), nodes.end(), bdd_level_less()));
    EXPECT_TRUE(bdd_index_less(BddHandle::variable(3), BddHandle::constant(false)));
}

}  // namespace
