#pragma once
// One gate over literals, defined in both directions in a clause group.
#include <cstdint>

#include "boolean/literal_vector.h"
#include "boolean/sat_formula.h"

inline Literal define_gate(SatFormula& formula, GateOp op, LiteralVector operands, int32_t group)
{
    LiteralSlot slot;
    formula.define_gate_literal(slot, op, operands, group, POLARITY_BOTH);
    return slot.literal;
}

// Asserts a literal: LIT_FALSE adds the empty clause, LIT_TRUE nothing.
inline void assert_literal(SatFormula& formula, Literal l, int32_t group)
{
    formula.add_unit_clauses(1, &l, group, false);
}
