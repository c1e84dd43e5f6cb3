// Bit-vector comparisons: with a constant (as clauses or as a literal) and
// between two numbers.
#include "boolean/bit_vector_encoder.h"
#include "boolean/literal_slot.h"
#include "boolean/sat_formula.h"

namespace {

bool bit_of(uint64_t k, uint32_t i)
{
    // Shifting a 64-bit value by 64 or more is undefined, so higher positions read as 0 without a
    // shift.
    return i < 64 && ((k >> i) & 1);
}

Literal bit_at(const LiteralVector& x, uint32_t i)
{
    // Reading past the end as false extends the shorter number with leading zeros.
    return i < x.size() ? x[i] : LIT_FALSE;
}

// Lowest clear bit of k below n, or n when there is none.
uint32_t lowest_clear_bit(uint64_t k, uint32_t n)
{
    uint32_t b = 0;
    while (b < n && bit_of(k, b))
        ++b;
    return b;
}

// The literals x_i or NOT x_i that hold exactly when x equals k bit by bit.
LiteralVector equality_literals(const LiteralVector& x, uint64_t k)
{
    LiteralVector literals(x.size());
    for (uint32_t i = 0; i < x.size(); ++i)
        literals.push_back(bit_of(k, i) ? x[i] : x[i].negated());
    return literals;
}

}  // namespace

void BitVectorEncoder::assert_equal(const LiteralVector& x, uint64_t k, int32_t group)
{
    // A k with more bits than x cannot be matched, so the empty clause makes the group
    // unsatisfiable.
    if (nbits(k) > x.size()) {
        LiteralVector empty;
        add_clause(empty, group);
        return;
    }
    LiteralVector units = equality_literals(x, k);
    formula_->add_unit_clauses(units.size(), units.data(), group, false);
}

void BitVectorEncoder::assert_not_equal(const LiteralVector& x, uint64_t k, int32_t group)
{
    if (nbits(k) > x.size())
        return;
    // At least one bit must differ from k. For two bits and k = 1 the clause is NOT x0 OR x1.
    LiteralVector clause = equality_literals(x, k);
    negate_literals(clause);
    add_clause(clause, group);
}

Literal BitVectorEncoder::equal_literal(const LiteralVector& x, uint64_t k, int32_t group,
                                        int32_t polarity)
{
    if (nbits(k) > x.size())
        return LIT_FALSE;
    LiteralVector operands = equality_literals(x, k);
    return gate_literal(GATE_AND, operands, group, polarity);
}

void BitVectorEncoder::assert_greater(const LiteralVector& x, uint64_t k, int32_t group)
{
    uint32_t n = nbits(k), length = x.size();
    // The full 64-bit width is a separate case because a shift by 64 is undefined.
    uint64_t all_ones = n == 64 ? UINT64_MAX : (uint64_t{1} << n) - 1;
    // No number of this length exceeds k, so the constraint is contradictory.
    if (n > length || (n == length && k == all_ones)) {
        LiteralVector empty;
        add_clause(empty, group);
        return;
    }
    // c: the low n bits of x, read as a number, exceed k.
    Literal c = LIT_FALSE;
    // Going from the lowest bit up lets higher bits override lower ones. Where k has a 1, x needs
    // a 1 and a greater lower part; where k has a 0, a 1 in x is enough. For k = 5 this yields x1
    // AND x2, which holds for 6 and 7.
    for (uint32_t i = 0; i < n; ++i)
        c = gate_literal2(bit_of(k, i) ? GATE_AND : GATE_OR, c, x[i], group, POLARITY_POSITIVE);
    // x also exceeds k as soon as a bit above k's highest one is set, so those bits join c as
    // alternatives.
    LiteralVector clause(length - n + 1);
    clause.push_back(c);
    for (uint32_t i = n; i < length; ++i)
        clause.push_back(x[i]);
    add_clause(clause, group);
}

void BitVectorEncoder::assert_at_most(const LiteralVector& x, uint64_t k, int32_t group)
{
    uint32_t n = nbits(k), length = x.size();
    if (n > length)
        return;
    // Zero is the sole number at most 0, so each bit of x must be false.
    if (k == 0) {
        formula_->add_unit_clauses(x.size(), x.data(), group, true);
        return;
    }
    // A set bit at position n or above would make x at least 2^n, which is more than k.
    for (uint32_t i = length; i-- > n;) {
        Literal unit = x[i].negated();
        formula_->add_unit_clauses(1, &unit, group, false);
    }
    // Below its lowest clear bit k has only ones, so those bits of x are unrestricted. If there is
    // no clear bit, k is 2^n - 1 and nothing more needs asserting.
    uint32_t b = lowest_clear_bit(k, n);
    if (b == n)
        return;
    // c: the bits 0 .. j of x, read as a number, are at most those of k.
    Literal c = x[b].negated();
    // Where k has a 1, a 0 in x settles the comparison; where k has a 0, x must have a 0 too. The
    // top bit of k is 1, and its OR becomes the final clause. For k = 5 that clause is NOT x1 OR
    // NOT x2, excluding 6 and 7.
    for (uint32_t j = b + 1; j + 1 < n; ++j)
        c = gate_literal2(bit_of(k, j) ? GATE_OR : GATE_AND, c, x[j].negated(), group,
                          POLARITY_POSITIVE);
    LiteralVector clause{c, x[n - 1].negated()};
    add_clause(clause, group);
}

Literal BitVectorEncoder::at_most_literal(const LiteralVector& x, uint64_t k, int32_t group,
                                          int32_t polarity)
{
    uint32_t n = nbits(k), length = x.size();
    if (k == 0) {
        LiteralVector operands(x);
        // x is at most 0 when the OR of its bits is false. The OR is used negated, so it is built
        // with the opposite polarity.
        return gate_literal(GATE_OR, operands, group, -polarity).negated();
    }
    if (n > length)
        return LIT_TRUE;
    LiteralVector conjuncts(length - n + 1);
    for (uint32_t i = length; i-- > n;)
        conjuncts.push_back(x[i].negated());
    uint32_t b = lowest_clear_bit(k, n);
    if (b < n) {
        Literal c = x[b].negated();
        for (uint32_t j = b + 1; j + 1 < n; ++j)
            c = gate_literal2(bit_of(k, j) ? GATE_OR : GATE_AND, c, x[j].negated(), group,
                              polarity);
        // Here the OR for the top bit has to be a gate, since the result is a literal rather than
        // a clause.
        c = gate_literal2(GATE_OR, c, x[n - 1].negated(), group, polarity);
        conjuncts.push_back(c);
    }
    return gate_literal(GATE_AND, conjuncts, group, polarity);
}

Literal BitVectorEncoder::less_literal(const LiteralVector& x, const LiteralVector& y,
                                       int32_t group, int32_t polarity)
{
    // The carry of y + NOT x, started at 0.
    Literal c = LIT_FALSE;
    uint32_t m = x.size() > y.size() ? x.size() : y.size();
    for (uint32_t i = 0; i < m; ++i) {
        LiteralVector operands{c, bit_at(x, i), bit_at(y, i)};
        // With m bits, y + NOT x equals y - x + 2^m - 1, which carries out exactly when y exceeds
        // x. For m = 2, x = 1 and y = 2 the sum is 2 + 2 = 4, a carry; for x = y = 2 it is 3, no
        // carry.
        c = gate_literal(GATE_COMPARE_STEP, operands, group, polarity);
    }
    return c;
}

void BitVectorEncoder::assert_less_equal(const LiteralVector& x, const LiteralVector& y,
                                         int32_t group)
{
    // x <= y is the negation of y < x, so the arguments are swapped. The literal is used negated,
    // hence the negative polarity.
    Literal t = less_literal(y, x, group, POLARITY_NEGATIVE);
    formula_->clause.clear();
    formula_->clause.push_back(t.negated());
    add_clause(formula_->clause, group);
}

void BitVectorEncoder::assert_less(const LiteralVector& x, const LiteralVector& y, int32_t group)
{
    Literal t = less_literal(x, y, group, POLARITY_POSITIVE);
    // The formula's own clause buffer is reused, so it must be emptied of earlier literals first.
    formula_->clause.clear();
    formula_->clause.push_back(t);
    add_clause(formula_->clause, group);
}
