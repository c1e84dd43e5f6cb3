#pragma once
// Unsigned numbers whose bits are literals (least significant first; a bit
// past the end reads as LIT_FALSE), with sums, products with constants,
// comparisons, decoding and cardinality constraints over a SatFormula.
#include <cstdint>
#include <vector>

#include "boolean/gate.h"
#include "boolean/literal.h"
#include "boolean/literal_vector.h"

class SatFormula;

// Literals by weight for a column sum: column j holds literals of weight 2^j.
struct BitColumns {
    std::vector<LiteralVector> columns;
    uint64_t count = 0;    // literals held in all columns
    uint32_t lowest = 0;   // at or below the first non-empty column
    uint32_t highest = 0;  // highest column used

    // Appends to column j, creating the columns up to it.
    void append(uint32_t column, Literal literal);
    // Bit i of the number goes to column i + shift.
    void append_number(const LiteralVector& number, uint32_t shift);
    // The literals go to column 0.
    void append_weight0_literals(const LiteralVector& literals);
};

class BitVectorEncoder {
public:
    explicit BitVectorEncoder(SatFormula& formula) : formula_(&formula) {}
    virtual ~BitVectorEncoder() = default;

    // Value in the solver's current model (an unassigned variable counts as
    // false); bits from position 64 on are ignored.
    virtual uint64_t model_value(const LiteralVector& x);
    virtual LiteralVector constant(uint64_t k);
    // False: callers pass POLARITY_BOTH to the literal operations.
    virtual bool supports_polarity();
    virtual LiteralVector count_true(const LiteralVector& literals, int32_t group,
                                     int32_t polarity);
    // Base-2 value of a thermometer vector (u_i true when the count exceeds i).
    virtual LiteralVector pairwise_difference_network(const LiteralVector& u, int32_t group,
                                                      int32_t polarity);
    virtual void assert_equal(const LiteralVector& x, uint64_t k, int32_t group);
    virtual void assert_not_equal(const LiteralVector& x, uint64_t k, int32_t group);
    virtual void assert_greater(const LiteralVector& x, uint64_t k, int32_t group);
    virtual void assert_at_most(const LiteralVector& x, uint64_t k, int32_t group);
    virtual Literal equal_literal(const LiteralVector& x, uint64_t k, int32_t group,
                                  int32_t polarity);
    virtual Literal at_most_literal(const LiteralVector& x, uint64_t k, int32_t group,
                                    int32_t polarity);
    virtual void assert_less_equal(const LiteralVector& x, const LiteralVector& y, int32_t group);
    virtual void assert_less(const LiteralVector& x, const LiteralVector& y, int32_t group);
    virtual Literal less_literal(const LiteralVector& x, const LiteralVector& y, int32_t group,
                                 int32_t polarity);
    virtual LiteralVector add(const LiteralVector& x, const LiteralVector& y, int32_t group,
                              int32_t polarity);
    virtual LiteralVector multiply_constant(uint64_t k, const LiteralVector& x, int32_t group);
    virtual LiteralVector add_numbers(const std::vector<LiteralVector>& numbers, int32_t group,
                                      int32_t polarity);
    virtual LiteralVector add_number_pointers(const std::vector<const LiteralVector*>& numbers,
                                              int32_t group, int32_t polarity);
    virtual LiteralVector weighted_sum(const std::vector<uint64_t>& weights,
                                       const std::vector<LiteralVector>& numbers, int32_t group,
                                       int32_t polarity);
    // m + 1 literals: literal j is x = j (only the low nbits(m) bits of x are read).
    virtual LiteralVector decode(const LiteralVector& x, uint32_t m, int32_t group);

    // Reduces the columns with adders; empties them.
    LiteralVector sum_columns(BitColumns& columns, int32_t group);
    // True when more than k of the literals are true.
    Literal more_than(const LiteralVector& literals, uint64_t k, int32_t group, int32_t polarity);
    // At most k of the literals are true. k = 1 sorts the vector and drops its
    // constants; k = n - 1 leaves it negated and normalised.
    void at_most(LiteralVector& literals, uint64_t k, int32_t group);

protected:
    // Literal of the normalised gate, defined with the polarity (negated when
    // the normaliser negates the output) and logged.
    Literal gate_literal(GateOp op, LiteralVector& operands, int32_t group, int32_t polarity);
    Literal gate_literal2(GateOp op, Literal a, Literal b, int32_t group, int32_t polarity);
    // Normalises and adds the clause unless it is satisfied.
    void add_clause(LiteralVector& clause, int32_t group);

    SatFormula* formula_;
};

// Number of significant bits of k (0 for 0).
uint32_t nbits(uint64_t k);
