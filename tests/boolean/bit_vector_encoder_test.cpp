/*
 * Checks BitVectorEncoder by enumeration: operands are built from fresh variables and constants,
 * the encoder adds clauses to a RecordedFormula, and the outcome is compared with uint64_t
 * arithmetic for each assignment of the inputs. Inputs ties an assignment number to the literals,
 * so a variable must be registered there before assignments are enumerated. Results come in three
 * kinds, each with its own helper: a vector of output bits, a literal defined with a polarity, and
 * clauses asserted in a group. Asserted relations go into a pushed group that is deleted after the
 * check, which lets one formula serve many checks. Further tests pin exact clauses and sizes, the
 * reading of a model and the exit on an oversized decode.
 */
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "boolean/bit_vector_encoder.h"
#include "boolean/literal_slot.h"
#include "boolean/sat_formula.h"
#include "recording_solver.h"

namespace {

using namespace cnftest;

// A number over some input variables: a bit is an input (maybe negated) or a
// constant. Input i takes bit i of an assignment.
struct Inputs {
    // The index here is the bit position in an assignment, so entries are only appended, in the
    // order make_number creates them.
    std::vector<Literal> variables;

    // Pins each input to its bit of a. With two variables and a = 2, the first is fixed to false
    // and the second to true.
    std::vector<Literal> forced(uint64_t a) const
    {
        std::vector<Literal> out;
        for (size_t i = 0; i < variables.size(); ++i)
            out.push_back(fixed(variables[i], (a >> i) & 1u));
        return out;
    }
    // Constants are answered first because they have no entry in variables. For the rest, != works
    // as exclusive or: an input bit of 1 seen through a negated literal gives true != true, which
    // is false.
    bool value(Literal l, uint64_t a) const
    {
        if (l.is_constant())
            return l == LIT_TRUE;
        for (size_t i = 0; i < variables.size(); ++i)
            if (variables[i].variable() == l.variable())
                return (((a >> i) & 1u) != 0) != l.is_negated();
        // The arithmetic side has no value for such a literal, so the test is marked as failed and
        // false only lets the run go on.
        ADD_FAILURE() << "literal of no input";
        return false;
    }
    // Bit 0 is the least significant. An empty vector reads as 0, which is what makes the width 0
    // cases below meaningful.
    uint64_t number(const LiteralVector& x, uint64_t a) const
    {
        uint64_t v = 0;
        for (uint32_t i = 0; i < x.size(); ++i)
            if (value(x[i], a))
                v |= uint64_t{1} << i;
        return v;
    }
    // With no variables this is 1, so a number made only of constants is still checked once.
    uint64_t assignments() const { return uint64_t{1} << variables.size(); }
};

// A number of the given width: fresh variables, or with shape 1 some bits
// constant or negated.
LiteralVector make_number(RecordedFormula& rf, Inputs& inputs, uint32_t width, int shape,
                          std::mt19937& rng)
{
    LiteralVector x;
    for (uint32_t i = 0; i < width; ++i) {
        // The shape is tested before rng is called, so shape 0 draws no random values here.
        if (shape == 1 && rng() % 3 == 0) {
            x.push_back(rng() % 2 ? LIT_TRUE : LIT_FALSE);
            continue;
        }
        Literal v = rf.fresh();
        // The variable is registered as created even when x receives its negation; value()
        // accounts for the sign later. Constants skip this step and do not enlarge the
        // enumeration.
        inputs.variables.push_back(v);
        x.push_back(shape == 1 && rng() % 2 ? v.negated() : v);
    }
    return x;
}

// Lowest bit first, so bits_of(5, 4) is 1, 0, 1, 0. The test i < 64 comes before the shift because
// shifting a 64-bit value by 64 or more is undefined.
std::vector<bool> bits_of(uint64_t value, uint32_t count)
{
    std::vector<bool> bits;
    for (uint32_t i = 0; i < count; ++i)
        bits.push_back(i < 64 && ((value >> i) & 1u));
    return bits;
}

// The number x is forced to equal value under every assignment of the inputs.
void expect_number(RecordedFormula& rf, const Inputs& inputs, const LiteralVector& x,
                   const std::function<uint64_t(uint64_t)>& value, const std::string& what)
{
    std::vector<Literal> bits(x.begin(), x.end());
    for (uint64_t a = 0; a < inputs.assignments(); ++a) {
        uint64_t expected = value(a);
        // Without this check a result that lost its carry could pass, since bits_of cuts the
        // expected value to the same width. For 9 in three bits, 9 >> 3 is 1 and the assertion
        // fails.
        ASSERT_LT(expected >> x.size(), 1u) << what << ": too few bits";
        EXPECT_TRUE(rf.forces(inputs.forced(a), bits, bits_of(expected, x.size())))
            << what << " at " << a;
    }
}

// Clauses in the group are satisfiable with the inputs fixed exactly when the
// relation holds.
void expect_clauses(RecordedFormula& rf, const Inputs& inputs,
                    const std::function<bool(uint64_t)>& holds, const std::string& what)
{
    for (uint64_t a = 0; a < inputs.assignments(); ++a)
        EXPECT_EQ(rf.satisfiable_with(inputs.forced(a)), holds(a)) << what << " at " << a;
}

// With one polarity a literal is tied to the relation in one direction only, so relates is asked
// about that direction. Where is_plain_literal holds against the inputs, no defining clauses
// loosen the literal, and it is held to both directions whatever polarity was requested.
void expect_literal(RecordedFormula& rf, const Inputs& inputs, Literal l, int32_t polarity,
                    const std::function<bool(uint64_t)>& holds, const std::string& what)
{
    int32_t effective = is_plain_literal(l, inputs.variables) ? POLARITY_BOTH : polarity;
    for (uint64_t a = 0; a < inputs.assignments(); ++a)
        EXPECT_TRUE(rf.relates(inputs.forced(a), l, holds(a), effective)) << what << " at " << a;
}

std::vector<Literal> as_vector(const LiteralVector& x)
{
    return std::vector<Literal>(x.begin(), x.end());
}

const int32_t kPolarities[] = {POLARITY_BOTH, POLARITY_POSITIVE, POLARITY_NEGATIVE};

TEST(BitVectorEncoder, ComparisonsWithConstantsAgreeWithArithmetic)
{
    // The fixed seed makes the same operands come up on every run, so a failure can be repeated.
    std::mt19937 rng(51);
    for (uint32_t width = 0; width <= 4; ++width) {
        for (int shape : {0, 1}) {
            RecordedFormula rf;
            Inputs in;
            LiteralVector x = make_number(rf, in, width, shape, rng);
            BitVectorEncoder bv(rf.formula);
            // k goes two past the largest value of x: for width 3 it runs from 0 to 9 while x ends
            // at 7. This covers constants that do not fit the width.
            for (uint64_t k = 0; k <= (uint64_t{1} << width) + 1; ++k) {
                std::string what = "width " + std::to_string(width) + " shape " +
                                   std::to_string(shape) + " k " + std::to_string(k);
                auto v = [&](uint64_t a) { return in.number(x, a); };
                // Each row pairs a member function with the arithmetic it must match. The order
                // matters: rows 0 and 3 are used again below for equal_literal and
                // at_most_literal. The lambdas hold references to k and v, so they are valid only
                // within this iteration.
                struct Assertion {
                    const char* name;
                    void (BitVectorEncoder::*op)(const LiteralVector&, uint64_t, int32_t);
                    std::function<bool(uint64_t)> holds;
                } assertions[] = {
                    {"assert_equal", &BitVectorEncoder::assert_equal,
                     [&](uint64_t a) { return v(a) == k; }},
                    {"assert_not_equal", &BitVectorEncoder::assert_not_equal,
                     [&](uint64_t a) { return v(a) != k; }},
                    {"assert_greater", &BitVectorEncoder::assert_greater,
                     [&](uint64_t a) { return v(a) > k; }},
                    {"assert_at_most", &BitVectorEncoder::assert_at_most,
                     [&](uint64_t a) { return v(a) <= k; }},
                };
                for (const Assertion& t : assertions) {
                    // Each assertion gets a group of its own, removed before the next one. Left in
                    // place, x == k and x != k together would make every later check
                    // unsatisfiable.
                    int32_t g = rf.formula.push_clause_group();
                    (bv.*t.op)(x, k, g);
                    expect_clauses(rf, in, t.holds, what + " " + t.name);
                    rf.formula.delete_clause_group(g);
                }
                // These definitions stay in rf.group while k advances, so they must not restrict
                // the inputs; otherwise the satisfiability checks for later k would fail.
                for (int32_t p : kPolarities) {
                    Literal eq = bv.equal_literal(x, k, rf.group, p);
                    expect_literal(rf, in, eq, p, assertions[0].holds, what + " equal_literal");
                    Literal le = bv.at_most_literal(x, k, rf.group, p);
                    expect_literal(rf, in, le, p, assertions[3].holds, what + " at_most_literal");
                }
            }
        }
    }
}

TEST(BitVectorEncoder, ComparisonsBetweenNumbersAgreeWithArithmetic)
{
    std::mt19937 rng(53);
    for (uint32_t wx = 0; wx <= 3; ++wx) {
        for (uint32_t wy = 0; wy <= 3; ++wy) {
            RecordedFormula rf;
            Inputs in;
            // x takes constants and negations when wx + wy is odd, while y is always made of plain
            // variables. Unequal widths make the encoder treat the missing high bits as zero.
            LiteralVector x = make_number(rf, in, wx, (wx + wy) % 2, rng);
            LiteralVector y = make_number(rf, in, wy, 0, rng);
            BitVectorEncoder bv(rf.formula);
            std::string what = "widths " + std::to_string(wx) + " " + std::to_string(wy);
            auto less = [&](uint64_t a) { return in.number(x, a) < in.number(y, a); };
            for (int32_t p : kPolarities)
                expect_literal(rf, in, bv.less_literal(x, y, rf.group, p), p, less,
                               what + " less_literal");
            // The strict relation is removed before the weaker one is added, or assert_less_equal
            // would be judged with equality already ruled out.
            int32_t g = rf.formula.push_clause_group();
            bv.assert_less(x, y, g);
            expect_clauses(rf, in, less, what + " assert_less");
            rf.formula.delete_clause_group(g);
            g = rf.formula.push_clause_group();
            bv.assert_less_equal(x, y, g);
            expect_clauses(
                rf, in, [&](uint64_t a) { return in.number(x, a) <= in.number(y, a); },
                what + " assert_less_equal");
            rf.formula.delete_clause_group(g);
        }
    }
}

TEST(BitVectorEncoder, SumsAndProductsAgreeWithArithmetic)
{
    std::mt19937 rng(57);
    for (int round = 0; round < 12; ++round) {
        RecordedFormula rf;
        Inputs in;
        int shape = round % 2;
        // The widths are at most 3, 3 and 2, which limits the enumeration to 8 inputs or 256
        // assignments. x and y get opposite shapes, so each round adds a number of plain variables
        // to one that may hold constants.
        LiteralVector x = make_number(rf, in, rng() % 4, shape, rng);
        LiteralVector y = make_number(rf, in, rng() % 4, 1 - shape, rng);
        LiteralVector z = make_number(rf, in, rng() % 3, shape, rng);
        BitVectorEncoder bv(rf.formula);
        std::string what = "round " + std::to_string(round);
        auto v = [&](const LiteralVector& n, uint64_t a) { return in.number(n, a); };

        LiteralVector sum = bv.add(x, y, rf.group, POLARITY_BOTH);
        expect_number(
            rf, in, sum, [&](uint64_t a) { return v(x, a) + v(y, a); }, what + " add");
        // The extra bit is for the carry: widths 3 and 2 give four bits, enough for 7 + 3 = 10. An
        // empty operand is left out because adding it needs no carry.
        if (!x.empty() && !y.empty()) {
            EXPECT_EQ(sum.size(), std::max(x.size(), y.size()) + 1) << what;
        }

        uint64_t k = rng() % 10;
        LiteralVector product = bv.multiply_constant(k, x, rf.group);
        expect_number(
            rf, in, product, [&](uint64_t a) { return k * v(x, a); }, what + " multiply_constant");

        std::vector<LiteralVector> numbers = {x, y, z};
        LiteralVector total = bv.add_numbers(numbers, rf.group, POLARITY_BOTH);
        // Serves both add_numbers and add_number_pointers, which must agree on the same three
        // operands.
        auto all = [&](uint64_t a) { return v(x, a) + v(y, a) + v(z, a); };
        expect_number(rf, in, total, all, what + " add_numbers");
        std::vector<const LiteralVector*> pointers = {&x, &y, &z};
        expect_number(rf, in, bv.add_number_pointers(pointers, rf.group, POLARITY_BOTH), all,
                      what + " add_number_pointers");

        // Weights run from 0 to 5, so an operand can drop out altogether. The largest possible
        // total is 5 * (7 + 7 + 3) = 85.
        std::vector<uint64_t> weights = {rng() % 6, rng() % 6, rng() % 6};
        LiteralVector weighted = bv.weighted_sum(weights, numbers, rf.group, POLARITY_BOTH);
        expect_number(
            rf, in, weighted,
            [&](uint64_t a) {
                return weights[0] * v(x, a) + weights[1] * v(y, a) + weights[2] * v(z, a);
            },
            what + " weighted_sum");

        // Mixes the bits of x, the negated bits of y and a repeat of x[0]. The repeat must count
        // twice: when x[0] is true it adds 2 to the total.
        LiteralVector literals;
        for (Literal l : x)
            literals.push_back(l);
        for (Literal l : y)
            literals.push_back(l.negated());
        if (!x.empty())
            literals.push_back(x[0]);
        LiteralVector count = bv.count_true(literals, rf.group, POLARITY_BOTH);
        expect_number(
            rf, in, count,
            [&](uint64_t a) {
                uint64_t c = 0;
                for (Literal l : literals)
                    c += in.value(l, a);
                return c;
            },
            what + " count_true");
    }
}

TEST(BitVectorEncoder, ThermometerCodesGiveTheirCount)
{
    for (uint32_t n = 0; n <= 8; ++n) {
        for (int32_t p : kPolarities) {
            RecordedFormula rf;
            LiteralVector u = rf.formula.new_literal_vector(n);
            BitVectorEncoder bv(rf.formula);
            LiteralVector bits = bv.pairwise_difference_network(u, rf.group, p);
            // Sizes are compared only from two inputs on; shorter vectors are checked by value
            // alone.
            if (n >= 2) {
                EXPECT_EQ(bits.size(), nbits(n)) << n;
            }
            // A one-sided definition does not force the outputs to exact values, so those cases
            // are left to the next test. Below two inputs, exact values are expected under each
            // polarity.
            if (p != POLARITY_BOTH && n >= 2)
                continue;
            std::vector<Literal> out(bits.begin(), bits.end());
            for (uint32_t c = 0; c <= n; ++c) {
                std::vector<Literal> forced;
                // The code for count c has its first c inputs true and the rest false: n = 3 and c
                // = 2 gives 1, 1, 0. Only these n + 1 patterns are tried, as other inputs are not
                // thermometer codes.
                for (uint32_t i = 0; i < n; ++i)
                    forced.push_back(fixed(u[i], c > i));
                EXPECT_TRUE(rf.forces(forced, out, bits_of(c, bits.size()))) << n << " " << c;
            }
        }
    }
}

TEST(BitVectorEncoder, ThermometerBitsFollowTheirPolarity)
{
    // Each output bit is an OR of AND terms defined with the polarity: over
    // the thermometer codes, bit j relates to bit j of the count.
    for (uint32_t n = 2; n <= 7; ++n) {
        for (int32_t p : {POLARITY_POSITIVE, POLARITY_NEGATIVE}) {
            RecordedFormula rf;
            LiteralVector u = rf.formula.new_literal_vector(n);
            BitVectorEncoder bv(rf.formula);
            LiteralVector bits = bv.pairwise_difference_network(u, rf.group, p);
            std::vector<Literal> inputs(u.begin(), u.end());
            for (uint32_t j = 0; j < bits.size(); ++j) {
                // Decided per bit, since one output may be an input itself while another is
                // defined by clauses.
                int32_t effective = is_plain_literal(bits[j], inputs) ? POLARITY_BOTH : p;
                for (uint32_t c = 0; c <= n; ++c) {
                    std::vector<Literal> forced;
                    for (uint32_t i = 0; i < n; ++i)
                        forced.push_back(fixed(u[i], c > i));
                    EXPECT_TRUE(rf.relates(forced, bits[j], (c >> j) & 1u, effective))
                        << n << " " << c << " " << j;
                }
            }
        }
    }
}

TEST(BitVectorEncoder, DecodeGivesOneLiteralPerValue)
{
    std::mt19937 rng(59);
    for (uint32_t width = 0; width <= 4; ++width) {
        // m goes beyond the values x can take, so some decoded literals must be false under every
        // assignment.
        for (uint32_t m = 0; m <= (1u << width) + 2; ++m) {
            RecordedFormula rf;
            Inputs in;
            LiteralVector x = make_number(rf, in, width, m % 2, rng);
            BitVectorEncoder bv(rf.formula);
            LiteralVector decoded = bv.decode(x, m, rf.group);
            ASSERT_EQ(decoded.size(), m + 1);
            // Decoding looks only at the low nbits(m) bits of x. For m = 4 that is three bits, so
            // x = 12 is expected to select literal 4, because 12 & 7 = 4. A masked value above m
            // selects none.
            uint64_t mask = (uint64_t{1} << nbits(m)) - 1;
            for (uint32_t j = 0; j <= m; ++j)
                expect_literal(
                    rf, in, decoded[j], POLARITY_BOTH,
                    [&](uint64_t a) { return (in.number(x, a) & mask) == j; },
                    "width " + std::to_string(width) + " m " + std::to_string(m));
        }
    }
}

TEST(BitVectorEncoder, CardinalityAgreesWithCounting)
{
    std::mt19937 rng(61);
    for (int round = 0; round < 40; ++round) {
        RecordedFormula rf;
        Inputs in;
        for (int i = 0; i < 4; ++i)
            in.variables.push_back(rf.fresh());
        LiteralVector literals;
        uint32_t n = rng() % 7;
        for (uint32_t i = 0; i < n; ++i) {
            // Picks 0 and 1 give constants; 2 to 9 hit each of the four variables twice. With up
            // to six literals, repeats and opposite signs of one variable occur, and each
            // occurrence counts separately.
            uint32_t pick = rng() % 10;
            literals.push_back(pick == 0   ? LIT_TRUE
                               : pick == 1 ? LIT_FALSE
                                           : fixed(in.variables[pick % 4], rng() % 2));
        }
        auto count = [&](uint64_t a) {
            uint64_t c = 0;
            for (Literal l : literals)
                c += in.value(l, a);
            return c;
        };
        BitVectorEncoder bv(rf.formula);
        // The last values, n and n + 1, cannot be exceeded: more_than must then be false and
        // at_most must allow every assignment.
        for (uint64_t k = 0; k <= n + 1; ++k) {
            std::string what = "round " + std::to_string(round) + " n " + std::to_string(n) +
                               " k " + std::to_string(k);
            for (int32_t p : kPolarities)
                expect_literal(
                    rf, in, bv.more_than(literals, k, rf.group, p), p,
                    [&](uint64_t a) { return count(a) > k; }, what + " more_than");
            // at_most negates the literals of the vector it is given, while count still reads the
            // original for later k.
            LiteralVector copy = literals;
            int32_t g = rf.formula.push_clause_group();
            bv.at_most(copy, k, g);
            expect_clauses(
                rf, in, [&](uint64_t a) { return count(a) <= k; }, what + " at_most");
            rf.formula.delete_clause_group(g);
        }
    }
}

TEST(BitVectorEncoder, HandWorkedExamples)
{
    RecordedFormula rf;
    BitVectorEncoder bv(rf.formula);
    LiteralVector x = rf.formula.new_literal_vector(3);
    using Clauses = std::multiset<std::set<Literal>>;

    // Lowest bit first, with no leading zeros, which is why zero is the empty vector.
    EXPECT_EQ(as_vector(bv.constant(5)), (std::vector<Literal>{LIT_TRUE, LIT_FALSE, LIT_TRUE}));
    EXPECT_TRUE(bv.constant(0).empty());
    EXPECT_FALSE(bv.supports_polarity());

    // Marks the end of the recorded clauses, so that only those added by the next call are
    // compared.
    size_t from = rf.clause_count();
    bv.assert_greater(x, 7, rf.group);
    // Three bits reach at most 7, so x > 7 becomes the empty clause. It stays in rf.group and
    // makes the formula contradictory, so the rest of this test compares clauses, literals and
    // sizes and never solves.
    EXPECT_EQ(rf.clauses_since(from), (Clauses{{}}));
    from = rf.clause_count();
    bv.assert_greater(x, 0, rf.group);
    // x > 0 needs just one true bit, hence a single clause over all three.
    EXPECT_EQ(rf.clauses_since(from), (Clauses{{x[0], x[1], x[2]}}));
    from = rf.clause_count();
    bv.assert_at_most(x, 8, rf.group);
    EXPECT_EQ(rf.clause_count(), from);
    // The mark from is still right here, because the call before it added no clause.
    bv.assert_equal(x, 8, rf.group);
    EXPECT_EQ(rf.clauses_since(from), (Clauses{{}}));
    EXPECT_EQ(bv.equal_literal(x, 8, rf.group, POLARITY_BOTH), LIT_FALSE);
    EXPECT_EQ(bv.at_most_literal(x, 8, rf.group, POLARITY_BOTH), LIT_TRUE);
    // 7 is the largest three-bit value, so the bound already holds for every x and no variable is
    // needed.
    EXPECT_EQ(bv.at_most_literal(x, 7, rf.group, POLARITY_BOTH), LIT_TRUE);
    EXPECT_EQ(bv.less_literal(LiteralVector(), LiteralVector(), rf.group, POLARITY_BOTH),
              LIT_FALSE);

    LiteralVector four = rf.formula.new_literal_vector(4);
    from = rf.clause_count();
    bv.at_most(four, 3, rf.group);
    // At most three of four true means at least one is false. The expected clause uses four after
    // the call, when its literals are already negated in place.
    EXPECT_EQ(rf.clauses_since(from), (Clauses{{four[0], four[1], four[2], four[3]}}));
    for (Literal l : four)
        EXPECT_TRUE(l.is_negated());

    LiteralVector decoded = bv.decode(x, 5, rf.group);
    EXPECT_EQ(decoded.size(), 6u);
    EXPECT_EQ(as_vector(bv.decode(x, 0, rf.group)), (std::vector<Literal>{LIT_TRUE}));

    size_t vars = rf.variable_count();
    EXPECT_EQ(bv.count_true(x, rf.group, POLARITY_BOTH).size(), 2u);
    // One new variable for each of the two output bits: three inputs need only a single sum and
    // carry.
    EXPECT_EQ(rf.variable_count() - vars, 2u);
    EXPECT_EQ(bv.count_true(four, rf.group, POLARITY_BOTH).size(), 3u);
    LiteralVector two{x[0], x[1]};
    EXPECT_EQ(bv.add(two, x, rf.group, POLARITY_BOTH).size(), 4u);
    EXPECT_EQ(as_vector(bv.add(LiteralVector(), x, rf.group, POLARITY_BOTH)), as_vector(x));
    EXPECT_TRUE(bv.multiply_constant(0, x, rf.group).empty());
    // The largest product is 6 * 7 = 42, which takes six bits.
    EXPECT_EQ(bv.multiply_constant(6, x, rf.group).size(), 6u);

    LiteralVector thermometer{LIT_TRUE, LIT_TRUE, LIT_TRUE, LIT_FALSE};
    // Three leading true inputs stand for 3, read lowest bit first as 1, 1, 0.
    EXPECT_EQ(as_vector(bv.pairwise_difference_network(thermometer, rf.group, POLARITY_BOTH)),
              (std::vector<Literal>{LIT_TRUE, LIT_TRUE, LIT_FALSE}));
}

TEST(BitVectorEncoder, ModelValueReadsTheModel)
{
    RecordedFormula rf;
    BitVectorEncoder bv(rf.formula);
    Literal x1 = rf.fresh(), x2 = rf.fresh();
    // Never branched on and in no clause: left unassigned by the model.
    Literal x3 = rf.formula.new_frozen_literal(true);
    Literal units[] = {x1, x2.negated()};
    rf.formula.add_unit_clauses(2, units, rf.group, false);
    // The model has to exist before model_value can read it, hence ASSERT rather than EXPECT.
    ASSERT_TRUE(rf.formula.solve());
    // x1 adds 1 and LIT_TRUE at position 3 adds 8. The unassigned x3 counts as 0, giving 9.
    EXPECT_EQ(bv.model_value(LiteralVector{x1, x2, x3, LIT_TRUE, LIT_FALSE}), 9u);
    // Negation is applied to the model value: x1 is true and gives 0, x2 is false and gives 2.
    EXPECT_EQ(bv.model_value(LiteralVector{x1.negated(), x2.negated()}), 2u);
}

}  // namespace

namespace {

// The largest index UINT32_MAX asks for one literal more than that, a count that wraps to 0 in 32
// bits. The statement runs in a child process, so its exit does not end the test program, and the
// formula is built inside it for the same reason.
TEST(BitVectorEncoderDeathTest, DecodingPastTheLargestVectorIsAMemoryOverflow)
{
    // 2^32 literals do not fit a literal vector: the run ends as out of memory
    // instead of returning an empty (wrong) result.
    EXPECT_EXIT(
        {
            cnftest::RecordedFormula rf;
            BitVectorEncoder bv(rf.formula);
            bv.decode(rf.formula.new_literal_vector(2), UINT32_MAX, rf.group);
        },
        testing::ExitedWithCode(5), "");
}

}  // namespace
