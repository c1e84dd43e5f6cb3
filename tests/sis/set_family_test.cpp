/*
 * Checks how sets of parts encode cubes and how families store them. In a SisSet, variable v owns
 * parts 2v (value 0) and 2v+1 (value 1), so insert and set_value reach the same bits. sf_addset
 * and sf_join carry these codes into a family in order and refuse sets of another size.
 */
#include <gtest/gtest.h>

#include "sis/sis.h"

TEST(SetFamily, CodesPerVariableAndOrder)
{
    // 3 variables: "0-1" is parts {0, 2, 3, 5}.
    SisSet s(6);
    s.insert(0);
    s.insert(2);
    s.insert(3);
    s.insert(5);
    EXPECT_EQ(s.value(0), SIS_VALUE_0);
    EXPECT_EQ(s.value(1), SIS_VALUE_DC);
    EXPECT_EQ(s.value(2), SIS_VALUE_1);

    FamilyPtr f = sf_new(2, 6);
    ASSERT_TRUE(sf_addset(*f, s));
    s.set_value(0, SIS_VALUE_1);
    ASSERT_TRUE(sf_addset(*f, s));
    ASSERT_EQ(f->count(), 2);
    // Still 0 although s was changed afterwards: the family keeps its own copy.
    EXPECT_EQ(f->value(0, 0), SIS_VALUE_0);
    EXPECT_EQ(f->value(1, 0), SIS_VALUE_1);
    EXPECT_TRUE(f->contains(1, 5));
    EXPECT_FALSE(f->contains(1, 4));
}

TEST(SetFamily, WideSetsCrossWordBoundaries)
{
    SisSet s(2 * 70);
    s.fill();
    // Variable 33 owns parts 66 and 67, and variable 69 the last two, 138 and 139.
    s.set_value(33, SIS_VALUE_0);
    s.set_value(69, SIS_VALUE_1);
    EXPECT_EQ(s.value(33), SIS_VALUE_0);
    EXPECT_EQ(s.value(69), SIS_VALUE_1);
    EXPECT_EQ(s.value(32), SIS_VALUE_DC);
    EXPECT_EQ(s.value(70), SIS_VALUE_EMPTY);  // out of range reads as empty
}

TEST(SetFamily, JoinKeepsOrderAndRejectsMixedSizes)
{
    FamilyPtr a = sf_new(1, 4), b = sf_new(1, 4), c = sf_new(0, 6);
    SisSet s(4);
    s.set_value(0, SIS_VALUE_0);
    s.set_value(1, SIS_VALUE_DC);
    sf_addset(*a, s);
    s.set_value(0, SIS_VALUE_1);
    sf_addset(*b, s);
    FamilyPtr j = sf_join(*a, *b);
    ASSERT_TRUE(j);
    ASSERT_EQ(j->count(), 2);
    EXPECT_EQ(j->value(0, 0), SIS_VALUE_0);
    EXPECT_EQ(j->value(1, 0), SIS_VALUE_1);
    EXPECT_EQ(a->count(), 1);
    EXPECT_EQ(sf_join(*a, *c), nullptr);
    EXPECT_FALSE(sf_addset(*c, s));
    sf_free(j);
    sf_free(j);  // a second release does nothing
    EXPECT_EQ(j, nullptr);
}
