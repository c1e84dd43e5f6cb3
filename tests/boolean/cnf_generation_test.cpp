/*
 * Checks the clauses a formula emits for gates, adders, at-most-one constraints, equivalences,
 * cubes and decision diagrams. A test makes fresh variables in a RecordedFormula and lets its
 * formula encode a construct. It then either compares what was added since a saved count with an
 * exact expectation, or queries the formula under fixed inputs and compares with values computed
 * here. An input assignment is an integer whose bit i is the value of input i, so short loops
 * cover whole truth tables. Encoding calls may rewrite the literal vector they get, so tests keep
 * the original operands separately where they need them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "bdd_random.h"
#include "boolean/adders.h"
#include "boolean/bdd_handle.h"
#include "boolean/gate.h"
#include "boolean/literal_slot.h"
#include "boolean/sat_formula.h"
#include "recording_solver.h"

namespace {

using namespace cnftest;
using ClauseSet = std::multiset<std::set<Literal>>;

// Value of a literal over the inputs: input i has the value of bit i of the
// assignment.
bool literal_value(Literal l, const std::vector<Literal>& inputs, uint32_t assignment)
{
    // Constants are not among the inputs, so they are settled before the search, which would
    // otherwise end in the failure below. For an input, the sign of l flips the bit: under
    // assignment 2 (binary 10) input 1 is true and its negation false.
    if (l == LIT_TRUE)
        return true;
    if (l == LIT_FALSE)
        return false;
    for (size_t i = 0; i < inputs.size(); ++i)
        if (inputs[i].variable() == l.variable())
            return (((assignment >> i) & 1u) != 0) != l.is_negated();
    ADD_FAILURE() << "literal of no input";
    return false;
}

// Reference value computed from the operands as they were before any normalising. It fixes the
// operand order that the encoding must follow: in GATE_ITE operand 0 selects, operand 2 is the
// value when it is true and operand 1 the value when it is false.
bool gate_value(GateOp op, const std::vector<Literal>& x, const std::vector<Literal>& inputs,
                uint32_t a)
{
    auto v = [&](size_t i) { return literal_value(x[i], inputs, a); };
    switch (op) {
        case GATE_XOR: {
            bool r = false;
            for (size_t i = 0; i < x.size(); ++i)
                r ^= v(i);
            return r;
        }
        case GATE_AND: {
            bool r = true;
            for (size_t i = 0; i < x.size(); ++i)
                r = r && v(i);
            return r;
        }
        case GATE_OR: {
            bool r = false;
            for (size_t i = 0; i < x.size(); ++i)
                r = r || v(i);
            return r;
        }
        case GATE_MAJORITY:
            return (v(0) + v(1) + v(2)) >= 2;
        case GATE_ITE:
            return v(0) ? v(2) : v(1);
        // A majority with the middle operand negated: operands 1, 0, 0 count 1 + 1 + 0 = 2 and
        // give true, while 0, 1, 1 count 0 + 0 + 1 = 1 and give false.
        case GATE_COMPARE_STEP:
            return (v(0) + !v(1) + v(2)) >= 2;
        default:
            return false;
    }
}

// The inputs forced to the assignment's values.
std::vector<Literal> inputs_for(const std::vector<Literal>& variables, uint32_t a)
{
    std::vector<Literal> forced;
    for (size_t i = 0; i < variables.size(); ++i)
        forced.push_back(fixed(variables[i], (a >> i) & 1u));
    return forced;
}

void expect_polarity(RecordedFormula& rf, const std::vector<Literal>& inputs, Literal l,
                     bool expected, int32_t polarity, const std::string& what)
{
    // A fresh gate output carries the requested directions only.
    EXPECT_TRUE(rf.relates(inputs, l, expected, polarity, true)) << what;
}

struct OpCase {
    GateOp op;
    uint32_t operands;
};

// Uses one slot twice: the first call defines the output literal in the requested direction, the
// second finds the slot filled and completes it. After each call the literal is compared with the
// gate over the full truth table, 2^9 = 512 rows for the largest OR.
TEST(GateDefinitions, AgreeWithTheGateInEveryPolarity)
{
    const OpCase ops[] = {{GATE_XOR, 2},      {GATE_XOR, 3}, {GATE_XOR, 4},         {GATE_XOR, 5},
                          {GATE_XOR, 6},      {GATE_XOR, 7}, {GATE_AND, 2},         {GATE_AND, 3},
                          {GATE_AND, 6},      {GATE_OR, 2},  {GATE_OR, 4},          {GATE_OR, 9},
                          {GATE_MAJORITY, 3}, {GATE_ITE, 3}, {GATE_COMPARE_STEP, 3}};
    std::mt19937 rng(21);
    for (const OpCase& c : ops) {
        for (int32_t polarity : {POLARITY_BOTH, POLARITY_POSITIVE, POLARITY_NEGATIVE}) {
            for (int trial = 0; trial < 4; ++trial) {
                RecordedFormula rf;
                std::vector<Literal> variables;
                for (uint32_t i = 0; i < c.operands; ++i)
                    variables.push_back(rf.fresh());
                // Distinct variables with random signs; later trials repeat,
                // negate or fix operands so that the normaliser rewrites them.
                std::vector<Literal> operands;
                for (uint32_t i = 0; i < c.operands; ++i) {
                    Literal l = fixed(variables[i], rng() % 2);
                    if (trial >= 2 && rng() % 3 == 0)
                        l = rng() % 2 ? fixed(variables[rng() % c.operands], rng() % 2)
                                      : (rng() % 2 ? LIT_TRUE : LIT_FALSE);
                    operands.push_back(l);
                }
                // The call gets a vector of its own because a gate of five or more operands may
                // take its buffer away; operands must survive for gate_value and for the second
                // call.
                LiteralVector vector;
                for (Literal l : operands)
                    vector.push_back(l);
                LiteralSlot slot;
                rf.formula.define_gate_literal(slot, c.op, vector, rf.group, polarity);
                ASSERT_NE(slot.literal, LIT_UNSET);
                EXPECT_EQ(slot.polarity, slot.literal.is_constant() ? POLARITY_BOTH : polarity);
                std::string what = "op " + std::to_string(c.op) + "/" + std::to_string(c.operands) +
                                   " polarity " + std::to_string(polarity) + " trial " +
                                   std::to_string(trial);
                // A gate that normalises to an operand or a constant is that literal.
                int32_t effective =
                    is_plain_literal(slot.literal, variables) ? POLARITY_BOTH : slot.polarity;
                for (uint32_t a = 0; a < (1u << c.operands); ++a)
                    expect_polarity(rf, inputs_for(variables, a), slot.literal,
                                    gate_value(c.op, operands, variables, a), effective, what);
                // Nothing is left to complete when both directions hold already, by request or
                // because the result is just an operand or a constant.
                if (effective == POLARITY_BOTH)
                    continue;
                // Completing the slot adds the other direction.
                LiteralVector again;
                for (Literal l : operands)
                    again.push_back(l);
                rf.formula.define_gate_literal(slot, c.op, again, rf.group, polarity);
                EXPECT_EQ(slot.polarity, POLARITY_BOTH);
                for (uint32_t a = 0; a < (1u << c.operands); ++a)
                    expect_polarity(rf, inputs_for(variables, a), slot.literal,
                                    gate_value(c.op, operands, variables, a), POLARITY_BOTH,
                                    what + " completed");
            }
        }
    }
}

// Spells out the two halves of o = (a or b): the positive one, o implies the gate, is a single
// clause; the negative one, the gate implies o, takes a clause per operand. ClauseSet ignores the
// order of clauses and of the literals within them, but a clause emitted twice still shows.
TEST(GateDefinitions, ClausesOfEachDirection)
{
    RecordedFormula rf;
    Literal a = rf.fresh(), b = rf.fresh();
    for (int32_t polarity : {POLARITY_POSITIVE, POLARITY_NEGATIVE}) {
        size_t from = rf.clause_count();
        Gate gate(GATE_OR, {a, b});
        Literal o = Gate::define_literal(gate, rf.formula, rf.group, polarity);
        ClauseSet expected = polarity == POLARITY_POSITIVE
                                 ? ClauseSet{{o.negated(), a, b}}
                                 : ClauseSet{{o, a.negated()}, {o, b.negated()}};
        EXPECT_EQ(rf.clauses_since(from), expected);
    }
}

// Long XORs are split with auxiliary variables. The clause counts are written as the auxiliaries'
// share plus the output's: the first does not depend on the polarity, the second is 4 for both
// directions and 2 for one. With 4 operands one auxiliary stands for three of them and costs 8
// clauses; with 5, three auxiliaries of two inputs cost 4 each, 12 together.
TEST(GateDefinitions, XorAuxiliariesAndClauseCounts)
{
    struct Case {
        uint32_t operands;
        int32_t polarity;
        size_t auxiliaries;
        size_t clauses;
    } cases[] = {
        {4, POLARITY_POSITIVE, 1, 8 + 2},  {4, POLARITY_BOTH, 1, 8 + 4},
        {5, POLARITY_POSITIVE, 3, 12 + 2}, {5, POLARITY_BOTH, 3, 12 + 4},
        {6, POLARITY_NEGATIVE, 4, 16 + 2},
    };
    for (bool restrict_branching : {false, true}) {
        for (const Case& c : cases) {
            RecordedFormula rf(1, restrict_branching);
            LiteralVector operands;
            for (uint32_t i = 0; i < c.operands; ++i)
                operands.push_back(rf.fresh());
            size_t variables = rf.variable_count(), clauses = rf.clause_count();
            LiteralSlot slot;
            rf.formula.define_gate_literal(slot, GATE_XOR, operands, rf.group, c.polarity);
            EXPECT_EQ(rf.variable_count() - variables, c.auxiliaries + 1) << c.operands;
            EXPECT_EQ(rf.clause_count() - clauses, c.clauses) << c.operands;
            // The output follows the option, the auxiliaries never branch; all are frozen.
            for (size_t k = variables; k < rf.variable_count(); ++k) {
                uint32_t v = rf.solver->created[k];
                bool output = v == slot.literal.variable();
                EXPECT_EQ(rf.solver->variables[v].no_branch, output ? restrict_branching : true);
                EXPECT_TRUE(rf.solver->variables[v].frozen);
            }
        }
    }
}

// The adders emit more clauses for solver kind 1. With kind 0 a half adder takes 4 for the XOR sum
// and 3 for the AND carry, 7 in all, and a full adder 8 for the sum and 6 for the majority carry.
// Kind 1 gets 1 and 6 on top.
TEST(Adders, ClauseCountsDependOnTheSolver)
{
    for (int kind : {1, 0}) {
        RecordedFormula rf(kind);
        Literal a = rf.fresh(), b = rf.fresh(), c = rf.fresh();
        Literal sum, carry;
        size_t from = rf.clause_count();
        half_adder(rf.formula, a, b, sum, carry, rf.group);
        EXPECT_EQ(rf.clause_count() - from, kind == 1 ? 8u : 7u);
        from = rf.clause_count();
        full_adder(rf.formula, a, b, c, sum, carry, rf.group);
        EXPECT_EQ(rf.clause_count() - from, kind == 1 ? 8u + 6u + 6u : 8u + 6u);
        from = rf.clause_count();
        // A literal plus its complement is 1 whatever the variable's value, so both results are
        // constants and no clause may be added.
        half_adder(rf.formula, a, a.negated(), sum, carry, rf.group);
        EXPECT_EQ(sum, LIT_TRUE);
        EXPECT_EQ(carry, LIT_FALSE);
        EXPECT_EQ(rf.clause_count(), from);
    }
}

// Feeds the adders repeated, complementary and constant operands, where simplifications apply. The
// 7 literals of the pool give 49 pairs and 343 triples per kind, checked under 8 assignments each.
// They share one formula, so a check also runs against the definitions of the adders before it.
TEST(Adders, SumAndCarryAgreeWithArithmeticForEveryInputShape)
{
    for (int kind : {1, 0}) {
        RecordedFormula rf(kind);
        std::vector<Literal> variables = {rf.fresh(), rf.fresh(), rf.fresh()};
        std::vector<Literal> pool = {variables[0], variables[0].negated(),
                                     variables[1], variables[1].negated(),
                                     variables[2], LIT_TRUE,
                                     LIT_FALSE};
        for (Literal a : pool) {
            for (Literal b : pool) {
                Literal sum, carry;
                half_adder(rf.formula, a, b, sum, carry, rf.group);
                for (uint32_t x = 0; x < 8; ++x) {
                    int total = literal_value(a, variables, x) + literal_value(b, variables, x);
                    EXPECT_TRUE(rf.forces(inputs_for(variables, x), {sum, carry},
                                          {(total & 1) != 0, total >= 2}))
                        << "half adder " << a << " " << b;
                }
                for (Literal c : pool) {
                    full_adder(rf.formula, a, b, c, sum, carry, rf.group);
                    for (uint32_t x = 0; x < 8; ++x) {
                        int total = literal_value(a, variables, x) +
                                    literal_value(b, variables, x) + literal_value(c, variables, x);
                        EXPECT_TRUE(rf.forces(inputs_for(variables, x), {sum, carry},
                                              {(total & 1) != 0, total >= 2}))
                            << "full adder " << a << " " << b << " " << c;
                    }
                }
            }
        }
    }
}

// The shared formula is compared but not solved, so a case that adds the empty clause does not
// disturb the next. Here {{}} means one empty clause, a contradiction, and {} no clause at all. A
// literal listed twice counts twice and must be false. A complementary pair supplies one true
// literal by itself, so the rest must be false, and two such pairs cannot be satisfied.
TEST(AtMostOne, ClausesOfTheDegenerateCases)
{
    RecordedFormula rf;
    Literal x1 = rf.fresh(), x2 = rf.fresh(), x3 = rf.fresh();
    struct Case {
        const char* name;
        std::vector<Literal> literals;
        ClauseSet expected;
    } cases[] = {
        {"repeated", {x1, x1, x2, x3}, {{x1.negated()}, {x2.negated(), x3.negated()}}},
        {"complementary", {x1, x1.negated(), x2}, {{x2.negated()}}},
        {"two true", {x1, LIT_TRUE, LIT_TRUE}, {{}}},
        {"one true", {x2, LIT_TRUE, LIT_FALSE, x3}, {{x2.negated()}, {x3.negated()}}},
        {"single", {x3, LIT_FALSE}, {}},
        {"twice complementary", {x1, x1, x1.negated(), x1.negated()}, {{}}},
        {"two forced", {x1, x1.negated(), x2, x2.negated()}, {{}}},
    };
    for (const Case& c : cases) {
        LiteralVector literals;
        for (Literal l : c.literals)
            literals.push_back(l);
        size_t from = rf.clause_count();
        rf.formula.add_at_most_one(literals, rf.group);
        EXPECT_EQ(rf.clauses_since(from), c.expected) << c.name;
        // The call leaves its simplified list in the vector, with the constants gone and the
        // literals in ascending order.
        for (uint32_t i = 0; i < literals.size(); ++i) {
            EXPECT_FALSE(literals[i].is_constant()) << c.name;
            if (i > 0) {
                EXPECT_LE(literals[i - 1], literals[i]) << c.name;
            }
        }
    }
}

// Up to 6 literals, each pair gets a clause, 6 * 5 / 2 = 15 for n = 6, and no variable is added.
// From 7 on a counter takes n - 1 auxiliaries and 3n - 4 clauses: 6 and 17 for n = 7, where pairs
// would need 21.
TEST(AtMostOne, PairwiseUpToSixAndACounterFromSeven)
{
    for (uint32_t n : {6u, 7u, 9u}) {
        RecordedFormula rf;
        LiteralVector literals;
        std::vector<Literal> variables;
        for (uint32_t i = 0; i < n; ++i) {
            variables.push_back(rf.fresh());
            literals.push_back(i % 2 ? variables.back().negated() : variables.back());
        }
        std::vector<Literal> original(literals.begin(), literals.end());
        size_t vars = rf.variable_count(), clauses = rf.clause_count();
        rf.formula.add_at_most_one(literals, rf.group);
        size_t aux = rf.variable_count() - vars;
        EXPECT_EQ(aux, n <= 6 ? 0u : n - 1);
        EXPECT_EQ(rf.clause_count() - clauses, n <= 6 ? n * (n - 1) / 2 : 3 * n - 4);
        for (size_t k = vars; k < rf.variable_count(); ++k)
            EXPECT_TRUE(rf.solver->variables[rf.solver->created[k]].no_branch);
        for (uint32_t a = 0; a < (1u << n); ++a) {
            int count = 0;
            for (Literal l : original)
                count += literal_value(l, variables, a);
            // The auxiliaries are left open here: an assignment with at most one true literal must
            // extend to them, and one with two or more must not.
            EXPECT_EQ(rf.satisfiable_with(inputs_for(variables, a)), count <= 1) << n << " " << a;
        }
    }
}

// Up to 9 entries over 4 variables and the constants make repeats and complementary pairs common.
// Counting goes by position, so a true literal listed twice counts 2 and the assignment must be
// refused.
TEST(AtMostOne, RandomListsAgreeWithCounting)
{
    std::mt19937 rng(31);
    for (int round = 0; round < 60; ++round) {
        RecordedFormula rf;
        std::vector<Literal> variables = {rf.fresh(), rf.fresh(), rf.fresh(), rf.fresh()};
        std::vector<Literal> original;
        LiteralVector literals;
        uint32_t n = 1 + rng() % 9;
        for (uint32_t i = 0; i < n; ++i) {
            uint32_t pick = rng() % 10;
            Literal l = pick == 0   ? LIT_TRUE
                        : pick == 1 ? LIT_FALSE
                                    : fixed(variables[pick % 4], rng() % 2);
            original.push_back(l);
            literals.push_back(l);
        }
        rf.formula.add_at_most_one(literals, rf.group);
        for (uint32_t a = 0; a < 16; ++a) {
            int count = 0;
            for (Literal l : original)
                count += literal_value(l, variables, a);
            EXPECT_EQ(rf.satisfiable_with(inputs_for(variables, a)), count <= 1)
                << round << " " << a;
        }
    }
}

// In general a = b becomes (not a, b) and (a, not b); with b = not x2 that reads (not x1, not x2)
// and (x1, x2). A constant side leaves a unit clause for the other, equal sides leave nothing, and
// opposite sides leave the empty clause.
TEST(Equivalence, ClausesOfEachCase)
{
    RecordedFormula rf;
    Literal x1 = rf.fresh(), x2 = rf.fresh();
    struct Case {
        Literal a, b;
        ClauseSet expected;
    } cases[] = {
        {LIT_TRUE, x2, {{x2}}},
        {x1, LIT_FALSE, {{x1.negated()}}},
        {x1, x1, {}},
        {x1, x1.negated(), {{}}},
        {LIT_TRUE, LIT_FALSE, {{}}},
        {LIT_TRUE, LIT_TRUE, {}},
        {x1, x2.negated(), {{x1.negated(), x2.negated()}, {x1, x2}}},
    };
    for (const Case& c : cases) {
        size_t from = rf.clause_count();
        rf.formula.add_equivalence(c.a, c.b, rf.group);
        EXPECT_EQ(rf.clauses_since(from), c.expected) << c.a << " " << c.b;
    }
}

// A position of 1 stands for the literal, 0 for its negation, and 2 leaves it out. So c1 = (1, 0,
// 2) gives the first literal or the negated second, and c3, with 2 throughout, gives the empty
// clause. A list without cubes adds no clause.
TEST(CubeClauses, EachCubeGivesTheDisjunctionOfItsPositions)
{
    RecordedFormula rf;
    LiteralVector literals = rf.formula.new_literal_vector(3);
    ASSERT_EQ(literals.size(), 3u);
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_FALSE(literals[i].is_negated());
        EXPECT_TRUE(rf.solver->variables[literals[i].variable()].no_branch);
        EXPECT_TRUE(rf.solver->variables[literals[i].variable()].frozen);
    }
    CubeList cubes(3);
    TernaryVector c1(3), c2(3), c3(3);
    c1.set(0, 1), c1.set(1, 0), c1.set(2, 2);
    c2.set(0, 2), c2.set(1, 2), c2.set(2, 1);
    c3.set(0, 2), c3.set(1, 2), c3.set(2, 2);
    cubes.cubes = {c1, c2, c3};
    size_t from = rf.clause_count();
    rf.formula.add_cube_clauses(cubes, literals, rf.group);
    EXPECT_EQ(rf.clauses_since(from),
              (ClauseSet{{literals[0], literals[1].negated()}, {literals[2]}, {}}));
    from = rf.clause_count();
    rf.formula.add_cube_clauses(CubeList(3), literals, rf.group);
    EXPECT_EQ(rf.clause_count(), from);
}

// The literal vector is indexed by the diagram's variable number. A variable, its negation and the
// constants already have a literal, so converting them must create neither variables nor clauses.
TEST(BddToLiteral, VariablesMapToTheirLiterals)
{
    RecordedFormula rf;
    LiteralVector inputs = rf.formula.new_literal_vector(bddtest::kVars);
    size_t vars = rf.variable_count(), clauses = rf.clause_count();
    kxbdd::BddHandle x3 = kxbdd::BddHandle::variable(3);
    EXPECT_EQ(rf.formula.bdd_to_literal(x3, inputs, rf.group), inputs[3]);
    EXPECT_EQ(rf.formula.bdd_to_literal(kxbdd::bdd_not(x3), inputs, rf.group), inputs[3].negated());
    EXPECT_EQ(rf.formula.bdd_to_literal(kxbdd::BddHandle::constant(true), inputs, rf.group),
              LIT_TRUE);
    EXPECT_EQ(rf.formula.bdd_to_literal(kxbdd::BddHandle::constant(false), inputs, rf.group),
              LIT_FALSE);
    EXPECT_EQ(rf.variable_count(), vars);
    EXPECT_EQ(rf.clause_count(), clauses);
}

// Bit a of the random table is the function's value in row a, and bit i of a is the value of input
// i, so the table itself serves as the expectation.
TEST(BddToLiteral, AssertedLiteralTakesTheBddValue)
{
    std::mt19937 rng(41);
    for (int round = 0; round < 40; ++round) {
        RecordedFormula rf;
        LiteralVector inputs = rf.formula.new_literal_vector(bddtest::kVars);
        std::vector<Literal> variables(inputs.begin(), inputs.end());
        uint32_t table = bddtest::random_table(rng);
        kxbdd::BddHandle f = bddtest::from_table(table);
        size_t vars = rf.variable_count();
        Literal l = rf.formula.bdd_to_literal(f, inputs, rf.group);
        // At most one gate per regular node.
        EXPECT_LE(rf.variable_count() - vars, kxbdd::bdd_node_count(f) - 1);
        for (uint32_t a = 0; a < bddtest::kRows; ++a)
            EXPECT_TRUE(rf.forces(inputs_for(variables, a), {l}, {((table >> a) & 1u) != 0}))
                << round << " " << a;
    }
}

}  // namespace
