/*
 * Checks that Gate::normalise brings a gate into a canonical form without changing its function,
 * and how a gate stores and hands over its operands. normalise returns a sign: the original gate
 * equals the rewritten one, negated when the sign is true. Gates are evaluated here independently,
 * under assignments whose bit v is the value of variable v. Building a gate can empty the operand
 * vector it gets, so descriptions and reference copies are made first.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "boolean/gate.h"

namespace {

Literal x(uint32_t v)
{
    return make_literal(v);
}
Literal nx(uint32_t v)
{
    return make_literal(v, true);
}

bool value_of(Literal l, uint32_t assignment)
{
    if (l == LIT_TRUE)
        return true;
    if (l == LIT_FALSE)
        return false;
    return (((assignment >> l.variable()) & 1u) != 0) != l.is_negated();
}

// Independent evaluation of a gate under an assignment of variables 0..31.
bool evaluate(const Gate& g, uint32_t assignment)
{
    uint32_t n = g.operand_count();
    std::vector<bool> v;
    for (uint32_t i = 0; i < n; ++i)
        v.push_back(value_of(g.operand(i), assignment));
    // There is no default branch, so a compiler can warn about an op that is not handled; an
    // unlisted value ends in the failure below.
    switch (g.op()) {
        case GATE_FALSE:
            return false;
        case GATE_LITERAL:
            return v[0];
        case GATE_XOR: {
            bool r = false;
            for (bool b : v)
                r ^= b;
            return r;
        }
        case GATE_AND: {
            bool r = true;
            for (bool b : v)
                r = r && b;
            return r;
        }
        case GATE_OR: {
            bool r = false;
            for (bool b : v)
                r = r || b;
            return r;
        }
        case GATE_MAJORITY:
            return (v[0] + v[1] + v[2]) >= 2;
        case GATE_ITE:
            return v[0] ? v[2] : v[1];
        case GATE_COMPARE_STEP:
            return (v[0] + !v[1] + v[2]) >= 2;
    }
    ADD_FAILURE() << "unknown op";
    return false;
}

// The canonical form: never AND, no constants, XOR and LITERAL operands positive,
// OR and XOR operands strictly ascending by variable with no complementary pair.
void expect_canonical(const Gate& g, const std::string& what)
{
    // An AND must have become an OR of negated operands with the sign set. ASSERT returns from
    // this function only, so the caller still goes on to its own comparisons.
    ASSERT_NE(g.op(), GATE_AND) << what;
    uint32_t n = g.operand_count();
    EXPECT_EQ(g.is_heap(), n >= 5) << what;
    for (uint32_t i = 0; i < n; ++i)
        EXPECT_FALSE(g.operand(i).is_constant()) << what;
    switch (g.op()) {
        case GATE_FALSE:
            EXPECT_EQ(n, 0u) << what;
            break;
        case GATE_LITERAL:
            ASSERT_EQ(n, 1u) << what;
            EXPECT_FALSE(g.operand(0).is_negated()) << what;
            break;
        case GATE_XOR:
        case GATE_OR:
            EXPECT_GE(n, 2u) << what;
            // Strict order by variable rules out repeats and complementary pairs in one check.
            for (uint32_t i = 1; i < n; ++i)
                EXPECT_LT(g.operand(i - 1).variable(), g.operand(i).variable()) << what;
            if (g.op() == GATE_XOR) {
                for (uint32_t i = 0; i < n; ++i)
                    EXPECT_FALSE(g.operand(i).is_negated()) << what;
            }
            break;
        case GATE_MAJORITY:
        case GATE_ITE:
        case GATE_COMPARE_STEP:
            ASSERT_EQ(n, 3u) << what;
            EXPECT_NE(g.operand(0).variable(), g.operand(1).variable()) << what;
            EXPECT_NE(g.operand(0).variable(), g.operand(2).variable()) << what;
            EXPECT_NE(g.operand(1).variable(), g.operand(2).variable()) << what;
            if (g.op() == GATE_ITE) {
                // A negated selector is removed by swapping the branches, and a negated operand 1
                // by negating both branches and the sign. That uses up the freedom, so operand 2
                // may stay negated.
                EXPECT_FALSE(g.operand(0).is_negated()) << what;
                EXPECT_FALSE(g.operand(1).is_negated()) << what;
            }
            break;
        default:
            ADD_FAILURE() << what;
    }
}

std::string describe(GateOp op, const LiteralVector& ops)
{
    std::string s = "op " + std::to_string(op) + ":";
    for (Literal l : ops)
        s += " " + l.to_string();
    return s;
}

// Every gate kind with random operands over 4 variables and the constants:
// the normalised gate XOR its sign has the value of the original everywhere.
TEST(GateNormalise, PreservesValueAndIsCanonical)
{
    std::mt19937 rng(7);
    const GateOp ops[] = {GATE_XOR,      GATE_AND, GATE_OR,          GATE_LITERAL,
                          GATE_MAJORITY, GATE_ITE, GATE_COMPARE_STEP};
    for (int round = 0; round < 20000; ++round) {
        GateOp op = ops[rng() % 7];
        uint32_t n = 3;
        if (op == GATE_LITERAL)
            n = 1;
        else if (op == GATE_XOR || op == GATE_AND || op == GATE_OR)
            n = rng() % 9;
        LiteralVector operands;
        for (uint32_t i = 0; i < n; ++i) {
            // Codes 0 to 7 are the 4 variables in both signs, 8 and 9 the constants.
            uint32_t r = rng() % 10;
            operands.push_back(r == 8 ? LIT_TRUE : r == 9 ? LIT_FALSE : Literal(r));
        }
        std::string what = describe(op, operands);
        // Made before g, whose constructor takes the buffer of five or more operands away from the
        // vector.
        Gate original = Gate::copy_from_operands(op, operands);
        Gate g(op, operands);
        bool sign = g.normalise();
        expect_canonical(g, what);
        for (uint32_t a = 0; a < 16; ++a)
            ASSERT_EQ(evaluate(g, a) != sign, evaluate(original, a)) << what << " at " << a;
    }
}

TEST(GateNormalise, NamedCases)
{
    struct Case {
        GateOp op;
        std::vector<Literal> in;
        GateOp out_op;
        std::vector<Literal> out;
        bool sign;
    };
    // Some cases worked out: in the first, x(4) cancels with itself, x(2) occurs three times and
    // so remains, and its one negation goes to the sign. AND of x(1) and x(2) is the negation of
    // OR of nx(1) and nx(2). Negating all operands of a majority negates its value, hence the sign
    // for nx(1), nx(2), x(3). The compare step x(1), x(4), x(2) is the majority of x(1), nx(4) and
    // x(2); sorted, x(2) moves to the inverted middle place and is written nx(2).
    const Case cases[] = {
        {GATE_XOR, {x(2), nx(2), x(2), x(4), x(4)}, GATE_LITERAL, {x(2)}, true},
        {GATE_XOR, {x(1), nx(1)}, GATE_FALSE, {}, true},
        {GATE_XOR, {x(1), x(1)}, GATE_FALSE, {}, false},
        {GATE_XOR, {nx(3), x(1)}, GATE_XOR, {x(1), x(3)}, true},
        {GATE_XOR,
         {x(1), x(2), x(3), x(4), LIT_TRUE, x(5)},
         GATE_XOR,
         {x(1), x(2), x(3), x(4), x(5)},
         true},
        {GATE_AND, {}, GATE_FALSE, {}, true},
        {GATE_OR, {}, GATE_FALSE, {}, false},
        {GATE_XOR, {}, GATE_FALSE, {}, false},
        {GATE_AND, {x(1), x(2)}, GATE_OR, {nx(1), nx(2)}, true},
        {GATE_AND,
         {x(1), x(2), x(3), x(4), x(5)},
         GATE_OR,
         {nx(1), nx(2), nx(3), nx(4), nx(5)},
         true},
        {GATE_MAJORITY, {nx(1), nx(2), x(3)}, GATE_MAJORITY, {x(1), x(2), nx(3)}, true},
        {GATE_ITE, {nx(1), x(2), x(3)}, GATE_ITE, {x(1), x(3), x(2)}, false},
        {GATE_ITE, {x(1), nx(2), x(3)}, GATE_ITE, {x(1), x(2), nx(3)}, true},
        {GATE_ITE, {x(1), LIT_FALSE, LIT_TRUE}, GATE_LITERAL, {x(1)}, false},
        {GATE_OR, {x(1), x(2), x(3), nx(1), x(4), x(5)}, GATE_FALSE, {}, true},
        {GATE_OR, {x(5), x(1), x(5), LIT_FALSE, x(3), x(1)}, GATE_OR, {x(1), x(3), x(5)}, false},
        {GATE_COMPARE_STEP, {x(1), x(4), x(2)}, GATE_COMPARE_STEP, {x(1), nx(2), nx(4)}, false},
        {GATE_LITERAL, {nx(6)}, GATE_LITERAL, {x(6)}, true},
        {GATE_OR, {LIT_TRUE}, GATE_FALSE, {}, true},
    };
    for (const Case& c : cases) {
        LiteralVector operands;
        for (Literal l : c.in)
            operands.push_back(l);
        std::string what = describe(c.op, operands);
        Gate g(c.op, operands);
        EXPECT_EQ(g.normalise(), c.sign) << what;
        EXPECT_EQ(g.op(), c.out_op) << what;
        std::vector<Literal> out(g.operands(), g.operands() + g.operand_count());
        EXPECT_EQ(out, c.out) << what;
    }
}

TEST(Gate, HeapStorageAndOperandMoves)
{
    LiteralVector five{x(1), x(2), x(3), x(4), x(5)};
    // Five operands are taken over together with their buffer, which leaves the vector empty; the
    // four below are copied and stay in their vector.
    Gate or_gate(GATE_OR, five);
    EXPECT_TRUE(five.empty());
    EXPECT_EQ(five.data(), nullptr);
    // The header is 8 times the op plus a number below 8: the operand count for an inline gate, 7
    // for one on the heap.
    EXPECT_EQ(or_gate.header(), GATE_OR * 8u + 7u);
    EXPECT_GE(or_gate.operand_capacity(), 6u);  // room for the output literal

    LiteralVector four{x(1), x(2), x(3), x(4)};
    Gate inline_gate(GATE_XOR, four);
    EXPECT_EQ(four.size(), 4u);
    EXPECT_EQ(inline_gate.header(), GATE_XOR * 8u + 4u);

    // The copy has to come before the move, which leaves or_gate as GATE_FALSE without operands.
    // The copy must own a separate buffer.
    Gate copy(or_gate);
    Gate moved(std::move(or_gate));
    EXPECT_EQ(or_gate.op(), GATE_FALSE);
    EXPECT_EQ(or_gate.operand_count(), 0u);
    EXPECT_NE(copy.operands(), moved.operands());

    LiteralVector out{x(9)};
    // Replaces what out held, so x(9) is gone, and resets the gate to GATE_FALSE. The inline gate
    // then replaces the five operands in the same way.
    moved.take_operands(out);
    EXPECT_EQ(std::vector<Literal>(out.begin(), out.end()),
              (std::vector<Literal>{x(1), x(2), x(3), x(4), x(5)}));
    EXPECT_EQ(moved.op(), GATE_FALSE);
    inline_gate.take_operands(out);
    EXPECT_EQ(out.size(), 4u);

    // Shrinking to 3 brings the gate back to inline storage, and the operands that remain must
    // survive the change.
    copy.set_operand_count(3);
    EXPECT_FALSE(copy.is_heap());
    EXPECT_EQ(copy.header(), GATE_OR * 8u + 3u);
    EXPECT_EQ(copy.operand(2), x(3));
}

}  // namespace
