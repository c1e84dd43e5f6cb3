/*
 * Checks the literal encoding and the containers and helpers built on it, with expected values
 * worked out by hand. A literal's code is twice its variable number, plus one when negated, and
 * the constants and the unset marker take codes at the top of the unsigned range. The later tests
 * lean on that order: sorting puts a variable's two literals side by side and constants last.
 * Results held in a LiteralVector are copied to a std::vector to be compared whole.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "boolean/literal.h"
#include "boolean/literal_slot.h"
#include "boolean/literal_vector.h"

namespace {

Literal x(uint32_t v)
{
    return make_literal(v);
}
Literal nx(uint32_t v)
{
    return make_literal(v, true);
}

std::vector<Literal> as_vector(const LiteralVector& v)
{
    return {v.begin(), v.end()};
}

TEST(Literal, ConstantsAndNegation)
{
    EXPECT_EQ(LIT_TRUE.negated(), LIT_FALSE);
    EXPECT_EQ(LIT_FALSE.negated(), LIT_TRUE);
    // The two constants share a variable and differ in the low bit alone, so negating one gives
    // the other; TRUE is the odd code.
    EXPECT_EQ(LIT_FALSE.code | 1u, LIT_TRUE.code);
    EXPECT_TRUE(LIT_TRUE.is_constant());
    EXPECT_TRUE(LIT_FALSE.is_constant());
    EXPECT_FALSE(LIT_UNSET.is_constant());
    EXPECT_FALSE(x(0).is_constant());
    EXPECT_EQ(LIT_TRUE.variable(), 0x7FFFFFFEu);
    EXPECT_EQ(LIT_FALSE.variable(), 0x7FFFFFFEu);
    EXPECT_EQ(LIT_UNSET.variable(), 0x7FFFFFFFu);
    EXPECT_EQ(static_cast<int32_t>(LIT_UNSET.code), -2);
    EXPECT_EQ(static_cast<int32_t>(LIT_TRUE.code), -3);
    EXPECT_EQ(static_cast<int32_t>(LIT_FALSE.code), -4);
}

TEST(Literal, SortsUnsignedWithConstantsLast)
{
    // Bare integers here are codes, not variable numbers. Compared as signed values the constants
    // would be negative (-4, -3, -2) and come first.
    std::vector<Literal> v = {5, 2, LIT_TRUE, 4, LIT_UNSET, LIT_FALSE, 3};
    std::sort(v.begin(), v.end());
    EXPECT_EQ(v, (std::vector<Literal>{2, 3, 4, 5, LIT_FALSE, LIT_TRUE, LIT_UNSET}));
}

TEST(Literal, TextForms)
{
    struct Case {
        Literal literal;
        const char* text;
    };
    // Code 7 is 2 * 3 + 1, variable 3 negated, hence the prime; code 6 is the same variable
    // unnegated.
    const Case cases[] = {{7, "3'"},          {6, "3"},
                          {0, "0"},           {LIT_UNSET, "UNINIT"},
                          {LIT_TRUE, "TRUE"}, {LIT_FALSE, "FALSE"}};
    for (const Case& c : cases)
        EXPECT_EQ(c.literal.to_string(), c.text) << c.literal.code;
    EXPECT_EQ(variable_to_string(0x7FFFFFFFu), "UNINIT");
    EXPECT_EQ(variable_to_string(0x7FFFFFFEu), "CONST");
    EXPECT_EQ(variable_to_string(42), "42");
}

TEST(LiteralVector, GrowthRules)
{
    LiteralVector v;
    v.push_back(1);
    // Pushing grows the capacity to 2 * capacity + 4: 0 to 4, then 4 to 12 at the fifth literal.
    // The needed count is not mixed in, as 12 | 5 would be 13.
    EXPECT_EQ(v.capacity(), 4u);
    for (Literal l : {2, 3, 4, 5})
        v.push_back(l);
    EXPECT_EQ(v.capacity(), 12u);
    v.reserve_total(13);  // (2*12 + 4) | 13
    EXPECT_EQ(v.capacity(), 29u);
    EXPECT_EQ(as_vector(v), (std::vector<Literal>{1, 2, 3, 4, 5}));
    // The copy must own its storage: writing to w leaves v as it was.
    LiteralVector w(v);
    w[0] = 9;
    EXPECT_EQ(v[0], 1u);
}

TEST(LiteralVector, BackOfAMutableVectorIsWritable)
{
    LiteralVector v = {1, 2, 3};
    v.back() = 7;
    EXPECT_EQ(as_vector(v), (std::vector<Literal>{1, 2, 7}));
    const LiteralVector& c = v;
    EXPECT_EQ(c.back(), 7u);
}

TEST(LiteralTable, GrowKeepsSlotsAndStoresOwner)
{
    LiteralTable table;
    // Set beforehand so that the clearing by a call that adds nothing can be seen.
    table.dirty = true;
    int owner_a = 0, owner_b = 0;
    grow_literal_array(table, &owner_a, 0);  // nothing to add: still records the owner
    EXPECT_EQ(table.owner, &owner_a);
    EXPECT_FALSE(table.dirty);
    EXPECT_EQ(table.literals.size(), 0u);
    // Pins the capacity at 4, on which the expected 14 below depends.
    table.literals.reserve_exact(4);
    table.literals.push_back(x(1));
    table.literals.push_back(x(2));
    table.literals.push_back(nx(3));
    table.dirty = true;
    grow_literal_array(table, &owner_b, 3);
    EXPECT_EQ(table.literals.capacity(), 14u);  // (2 * 4 + 4) | 6
    EXPECT_EQ(as_vector(table.literals),
              (std::vector<Literal>{x(1), x(2), nx(3), LIT_UNSET, LIT_UNSET, LIT_UNSET}));
    EXPECT_EQ(table.owner, &owner_b);
    EXPECT_FALSE(table.dirty);
    grow_literal_array(table, &owner_b, 2);  // fits: no reallocation
    EXPECT_EQ(table.literals.capacity(), 14u);
    EXPECT_EQ(table.literals.size(), 8u);
}

TEST(LiteralSlot, Reuse)
{
    // A default slot serves no request for both polarities; one holding both also serves a single
    // polarity.
    LiteralSlot slot;
    EXPECT_FALSE(slot.usable_for(POLARITY_BOTH));
    slot = {x(3), POLARITY_POSITIVE};
    EXPECT_TRUE(slot.usable_for(POLARITY_POSITIVE));
    EXPECT_FALSE(slot.usable_for(POLARITY_NEGATIVE));
    EXPECT_FALSE(slot.usable_for(POLARITY_BOTH));
    slot.polarity = POLARITY_BOTH;
    EXPECT_TRUE(slot.usable_for(POLARITY_NEGATIVE));
}

TEST(NormaliseClause, Cases)
{
    struct Case {
        std::vector<Literal> in;
        bool satisfied;
        std::vector<Literal> out;
    };
    // An empty result has two meanings, told apart by the return value: true for a satisfied
    // clause, false for one with no literals left. Duplicates and FALSE are dropped, and the rest
    // is ordered by code: x(7), nx(1), x(0) are 14, 3, 0 and come out as 0, 3, 14.
    const Case cases[] = {
        {{x(3), x(1), x(3), LIT_FALSE}, false, {x(1), x(3)}},
        {{x(1), LIT_TRUE}, true, {}},
        {{x(2), nx(2), x(5)}, true, {}},
        {{LIT_FALSE}, false, {}},
        {{LIT_FALSE, LIT_FALSE}, false, {}},
        {{}, false, {}},
        {{nx(4), LIT_FALSE, nx(4)}, false, {nx(4)}},
        {{x(7), nx(1), x(0)}, false, {x(0), nx(1), x(7)}},
        {{x(1), x(1), nx(1), LIT_FALSE}, true, {}},
    };
    for (const Case& c : cases) {
        LiteralVector clause;
        for (Literal l : c.in)
            clause.push_back(l);
        EXPECT_EQ(normalise_clause(clause), c.satisfied) << ::testing::PrintToString(c.in);
        EXPECT_EQ(as_vector(clause), c.out) << ::testing::PrintToString(c.in);
    }
}

TEST(LiteralHelpers, StripTrailingConstants)
{
    // Constants between the variables are stripped and counted too, and the survivors come back in
    // code order: nx(0) is 1, x(2) is 4.
    LiteralVector v{LIT_TRUE, x(2), LIT_FALSE, nx(0), LIT_TRUE, LIT_FALSE, LIT_FALSE};
    uint32_t false_count = 0, true_count = 0;
    strip_trailing_constants(v, false_count, true_count);
    EXPECT_EQ(as_vector(v), (std::vector<Literal>{nx(0), x(2)}));
    EXPECT_EQ(false_count, 3u);
    EXPECT_EQ(true_count, 2u);

    LiteralVector w{x(1), nx(2), x(3)};
    EXPECT_FALSE(has_complementary_pair(w));
    negate_literals(w);
    EXPECT_EQ(as_vector(w), (std::vector<Literal>{nx(1), x(2), nx(3)}));
    LiteralVector p{x(1), x(2), nx(2)};
    EXPECT_TRUE(has_complementary_pair(p));
    EXPECT_TRUE(literal_is_negation_of(x(2), nx(2)));
    EXPECT_FALSE(literal_is_negation_of(x(2), x(3)));
}

}  // namespace
