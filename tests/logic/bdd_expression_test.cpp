/*
 * Checks the expression and text forms of BDDs and of four-part covers on functions small enough
 * to write the results by hand.
 */
#include <gtest/gtest.h>

#include "logic/bdd_conversions.h"
#include "logic/bdd_cover.h"

namespace {

using namespace kxbdd;

TEST(BddExpressions, TextsCountsAndConstants)
{
    BddHandle x = BddHandle::variable(0), y = BddHandle::variable(1), z = BddHandle::variable(2);
    // The factored form x(y + z) has three literals, where the sum of products has four.
    EXPECT_EQ(bdd_literal_count(bdd_or(bdd_and(x, y), bdd_and(x, z))), 3u);
    EXPECT_EQ(bdd_to_expression(BddHandle::constant(true)), LogicExpr(true));
    EXPECT_EQ(bdd_to_expression(BddHandle::constant(false)), LogicExpr(false));
    EXPECT_EQ(bdd_to_string(bdd_not(BddHandle::variable(12))), "v12'");
}

TEST(BddCoverText, ThreeForms)
{
    BddHandle a = BddHandle::variable(0), b = BddHandle::variable(1);
    BddHandle on = bdd_and(a, b);
    // Equal ER and QR parts with complementary ON and OFF sides collapse to one function; below,
    // a' is not the complement of ab, so both sides are printed.
    EXPECT_EQ(bdd_cover_to_string(BDDCover(on, on, bdd_not(on), bdd_not(on))),
              "BDDCover{" + bdd_to_string(on) + "}");
    EXPECT_EQ(bdd_cover_to_string(BDDCover(on, bdd_not(a))),
              "BDDCover{ON: " + bdd_to_string(on) + ", OFF: " + bdd_to_string(bdd_not(a)) + "}");
    EXPECT_EQ(bdd_cover_to_string(BDDCover(a, b, bdd_not(a), bdd_not(b))),
              "BDDCover{ER+: v0, QR+: v1, ER-: v0', QR-: v1'}");
}

}  // namespace
