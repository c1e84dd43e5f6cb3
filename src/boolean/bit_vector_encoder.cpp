// Bit-vector numbers: constants, model values, sums by weight columns,
// products with constants, thermometer conversion, decoding and cardinality.
#include "boolean/bit_vector_encoder.h"

#include "boolean/adders.h"
#include "boolean/literal_slot.h"
#include "boolean/sat_formula.h"
#include "runtime/runtime.h"

// Builds arithmetic and counting circuits in a formula over numbers held as literal vectors, with
// the empty vector standing for zero. Counts, products with constants and sums of several numbers
// drop their literals into BitColumns by weight, and sum_columns then reduces these with adders
// until each column holds one bit; add alone ripples a carry along two numbers. more_than and
// at_most settle small and extreme bounds with a single gate or direct clauses, and otherwise
// compare the result of count_true with k. Vector lengths come from nbits, which counts shifts
// until k is zero, so 5 needs 3 bits and 0 needs none.
uint32_t nbits(uint64_t k)
{
    uint32_t n = 0;
    for (; k; k >>= 1)
        ++n;
    return n;
}

// Leaves lowest unchanged, so once a reduction has moved lowest up, literals may only be added at
// or above it; sum_columns keeps to this by adding at j and j + 1.
void BitColumns::append(uint32_t column, Literal literal)
{
    // Widened before adding one, so the largest column index does not wrap to a size of 0.
    if (columns.size() <= column)
        columns.resize(size_t{column} + 1);
    columns[column].push_back(literal);
    ++count;
    if (column > highest)
        highest = column;
}

void BitColumns::append_number(const LiteralVector& number, uint32_t shift)
{
    for (uint32_t i = 0; i < number.size(); ++i)
        append(i + shift, number[i]);
}

void BitColumns::append_weight0_literals(const LiteralVector& literals)
{
    if (literals.empty())
        return;
    if (columns.empty())
        columns.resize(1);
    columns[0].append(literals);
    count += literals.size();
    // Column 0 now holds literals, so the search for the first non-empty column must start there
    // again.
    lowest = 0;
}

Literal BitVectorEncoder::gate_literal(GateOp op, LiteralVector& operands, int32_t group,
                                       int32_t polarity)
{
    return formula_->define_gate(Gate(op, operands), group, polarity);
}

Literal BitVectorEncoder::gate_literal2(GateOp op, Literal a, Literal b, int32_t group,
                                        int32_t polarity)
{
    LiteralVector operands{a, b};
    return gate_literal(op, operands, group, polarity);
}

void BitVectorEncoder::add_clause(LiteralVector& clause, int32_t group)
{
    formula_->add_normalised_clause(clause, group);
}

uint64_t BitVectorEncoder::model_value(const LiteralVector& x)
{
    uint64_t value = 0;
    // The cap keeps the shift below within the 64 bits of the value.
    uint32_t n = x.size() < 64 ? x.size() : 64;
    for (uint32_t i = 0; i < n; ++i) {
        Literal l = x[i];
        bool bit;
        if (l == LIT_TRUE)
            bit = true;
        else if (l == LIT_FALSE)
            bit = false;
        else
            bit = (formula_->model_value(l.variable()) == SAT_VALUE_TRUE) != l.is_negated();
        if (bit)
            value |= uint64_t{1} << i;
    }
    return value;
}

// Shifts the bits out from the low end: 6 gives LIT_FALSE, LIT_TRUE, LIT_TRUE, and 0 gives the
// empty vector.
LiteralVector BitVectorEncoder::constant(uint64_t k)
{
    LiteralVector bits(nbits(k));
    for (; k; k >>= 1)
        bits.push_back((k & 1) ? LIT_TRUE : LIT_FALSE);
    return bits;
}

bool BitVectorEncoder::supports_polarity()
{
    return false;
}

// Works from the lowest weight up. An adder replaces three or two literals of column j by a sum in
// the same column and a carry in the next, so the total value is kept while the column shrinks to
// one literal, its result bit. Five literals in column 0 become three, then one, with two carries;
// a half adder turns those into bit 1 and a carry that is bit 2.
LiteralVector BitVectorEncoder::sum_columns(BitColumns& set, int32_t group)
{
    LiteralVector result;
    while (set.count > 0) {
        uint32_t j = set.lowest;
        // A count above zero ensures that this search meets a non-empty column.
        while (set.columns[j].empty())
            ++j;
        set.lowest = j;
        LiteralVector& column = set.columns[j];
        uint32_t size = column.size();
        if (size == 1) {
            Literal bit = column[0];
            column.clear();
            --set.count;
            // Columns skipped as empty still need a zero bit, so that position j of the result has
            // weight 2^j.
            while (result.size() < j)
                result.push_back(LIT_FALSE);
            result.push_back(bit);
            continue;
        }
        Literal sum, carry;
        if (size >= 3) {
            Literal a = column[size - 1], b = column[size - 2], c = column[size - 3];
            column.resize(size - 3);
            set.count -= 3;
            full_adder(*formula_, a, b, c, sum, carry, group);
        } else {
            Literal a = column[1], b = column[0];
            column.clear();
            set.count -= 2;
            half_adder(*formula_, a, b, sum, carry, group);
        }
        // Appending may reallocate the columns and leave the column reference dangling, which is
        // why the operands were copied out and removed first.
        set.append(j, sum);
        set.append(j + 1, carry);
    }
    set.columns.clear();
    set.lowest = set.highest = 0;
    return result;
}

LiteralVector BitVectorEncoder::count_true(const LiteralVector& literals, int32_t group, int32_t)
{
    BitColumns set;
    set.append_weight0_literals(literals);
    return sum_columns(set, group);
}

// The result has one bit more than the longer operand, for the last carry: 3 bits plus 2 bits give
// 4. When one operand is empty the other comes back at its own length and no gates are made.
LiteralVector BitVectorEncoder::add(const LiteralVector& x, const LiteralVector& y, int32_t group,
                                    int32_t)
{
    if (x.empty())
        return y;
    if (y.empty())
        return x;
    uint32_t m = x.size() > y.size() ? x.size() : y.size();
    LiteralVector result(m + 1);
    Literal carry = LIT_FALSE;
    for (uint32_t i = 0; i < m; ++i) {
        Literal a = i < x.size() ? x[i] : LIT_FALSE;
        Literal b = i < y.size() ? y[i] : LIT_FALSE;
        Literal sum, next;
        full_adder(*formula_, a, b, carry, sum, next, group);
        result.push_back(sum);
        carry = next;
    }
    result.push_back(carry);
    return result;
}

// Adds a shifted copy of x for each set bit of k: k = 5 puts x at shifts 0 and 2. With k = 0 no
// column is filled and the result is the empty vector.
LiteralVector BitVectorEncoder::multiply_constant(uint64_t k, const LiteralVector& x, int32_t group)
{
    BitColumns set;
    for (uint32_t j = 0; j < 64; ++j)
        if ((k >> j) & 1)
            set.append_number(x, j);
    return sum_columns(set, group);
}

LiteralVector BitVectorEncoder::add_numbers(const std::vector<LiteralVector>& numbers,
                                            int32_t group, int32_t)
{
    BitColumns set;
    for (const LiteralVector& number : numbers)
        set.append_number(number, 0);
    return sum_columns(set, group);
}

LiteralVector BitVectorEncoder::add_number_pointers(
    const std::vector<const LiteralVector*>& numbers, int32_t group, int32_t)
{
    BitColumns set;
    for (const LiteralVector* number : numbers)
        set.append_number(*number, 0);
    return sum_columns(set, group);
}

LiteralVector BitVectorEncoder::weighted_sum(const std::vector<uint64_t>& weights,
                                             const std::vector<LiteralVector>& numbers,
                                             int32_t group, int32_t)
{
    BitColumns set;
    // Weights and numbers pair up by index, and the tail of the longer list is ignored.
    size_t n = weights.size() < numbers.size() ? weights.size() : numbers.size();
    for (size_t k = 0; k < n; ++k)
        for (uint32_t j = 0; j < 64; ++j)
            if ((weights[k] >> j) & 1)
                set.append_number(numbers[k], j);
    return sum_columns(set, group);
}

// Relies on u being ordered, with no true literal after a false one. The bit of weight s is set
// when the count lies in one of the ranges i + 1 to i + s, which holds when u[i] is true and u[i +
// s] is false. For u = 1, 1, 0 the terms for s = 1 are false and the one for s = 2 is u[1], giving
// binary 10, the count 2.
LiteralVector BitVectorEncoder::pairwise_difference_network(const LiteralVector& u, int32_t group,
                                                            int32_t polarity)
{
    uint32_t n = u.size();
    if (n < 2)
        return u;
    LiteralVector result(nbits(n));
    LiteralVector terms;
    for (uint64_t s = 1; s <= n; s <<= 1) {
        terms.clear();
        for (uint64_t i = s - 1; i < n; i += 2 * s) {
            if (i + s < n)
                terms.push_back(gate_literal2(GATE_AND, u[static_cast<uint32_t>(i)],
                                              u[static_cast<uint32_t>(i + s)].negated(), group,
                                              polarity));
            else
                terms.push_back(u[static_cast<uint32_t>(i)]);
        }
        result.push_back(gate_literal(GATE_OR, terms, group, polarity));
    }
    return result;
}

// Each output is an AND over the low bits of x, taken plain or negated after the bits of j. With m
// = 2 two bits are read and output 1 is x[0] AND NOT x[1]; x = 3 makes none of the three outputs
// true.
LiteralVector BitVectorEncoder::decode(const LiteralVector& x, uint32_t m, int32_t group)
{
    uint64_t count = uint64_t{m} + 1;
    // A literal vector holds fewer than 2^32 literals.
    if (count > UINT32_MAX)
        out_of_memory_handler();
    uint32_t w = nbits(m);
    LiteralVector result(static_cast<uint32_t>(count));
    LiteralVector operands;
    for (uint64_t j = 0; j < count; ++j) {
        operands.clear();
        for (uint32_t i = 0; i < w; ++i) {
            Literal bit = i < x.size() ? x[i] : LIT_FALSE;
            operands.push_back(((j >> i) & 1) ? bit : bit.negated());
        }
        result.push_back(gate_literal(GATE_AND, operands, group, POLARITY_BOTH));
    }
    return result;
}

Literal BitVectorEncoder::more_than(const LiteralVector& literals, uint64_t k, int32_t group,
                                    int32_t polarity)
{
    uint64_t n = literals.size();
    if (n <= k)
        return LIT_FALSE;
    // A copy, because gate_literal takes a vector it may change and the caller's is const.
    LiteralVector operands(literals);
    if (k == 0)
        return gate_literal(GATE_OR, operands, group, polarity);
    // More than n - 1 of n literals means all of them.
    if (k == n - 1)
        return gate_literal(GATE_AND, operands, group, polarity);
    LiteralVector c = count_true(literals, group, polarity);
    // The at-most literal is used negated, so the polarity is flipped for it.
    return at_most_literal(c, k, group, -polarity).negated();
}

// The bound k = 0 makes every literal false, k = 1 has its own encoding, and k = n - 1 only needs
// one false literal, which is a single clause. With five literals just k = 2 and k = 3 build a
// counter.
void BitVectorEncoder::at_most(LiteralVector& literals, uint64_t k, int32_t group)
{
    uint64_t n = literals.size();
    if (k >= n)
        return;
    if (k == 0) {
        formula_->add_unit_clauses(literals.size(), literals.data(), group, true);
        return;
    }
    if (k == 1) {
        formula_->add_at_most_one(literals, group);
        return;
    }
    if (k == n - 1) {
        negate_literals(literals);
        add_clause(literals, group);
        return;
    }
    LiteralVector c = count_true(literals, group, POLARITY_NEGATIVE);
    assert_at_most(c, k, group);
}
