/*
 * Writes relations between two configurations as clauses over their event literals, or over two
 * literal vectors. The two event relations walk the prefix, skip cut-off events and put their
 * clauses into the formula of block a, so both blocks must share that formula. Each clause goes to
 * the group the caller names.
 */
#include "check/code_relations.h"

#include <algorithm>

#include "boolean/sat_formula.h"
#include "encode/configuration_variables.h"
#include "model/prefix.h"

namespace {

void add_clause(SatFormula& formula, std::initializer_list<Literal> literals, int32_t group)
{
    LiteralVector clause;
    for (Literal l : literals)
        clause.push_back(l);
    formula.add_normalised_clause(clause, group);
}

}  // namespace

void encode_stg_inclusion(const StgPrefix& prefix, ConfigurationVariables& a,
                          ConfigurationVariables& b, int32_t group)
{
    for (const StgEvent* e : prefix.events) {
        if (e->cutoff.is_cutoff())
            continue;
        Literal x = a.slot_variable_literal(e);
        Literal y = b.slot_variable_literal(e);
        // Reads as "x implies y": an event in a must be in b too.
        add_clause(*a.formula, {x.negated(), y}, group);
    }
}

void encode_stg_comparable(const StgPrefix& prefix, ConfigurationVariables& a,
                           ConfigurationVariables& b, int32_t group)
{
    SatFormula& formula = *a.formula;
    uint32_t variable = formula.new_frozen_variable(false);
    Literal d = make_literal(variable);
    for (const StgEvent* e : prefix.events) {
        if (e->cutoff.is_cutoff())
            continue;
        Literal x = a.slot_variable_literal(e);
        Literal y = b.slot_variable_literal(e);
        // With d true this clause forces a into b; with d false the next one forces b into a. An
        // event in a alone therefore makes d false for the whole prefix.
        add_clause(formula, {x.negated(), y, d.negated()}, group);
        add_clause(formula, {x, y.negated(), d}, group);
    }
}

void encode_code_difference(SatFormula& formula, const LiteralVector& x, const LiteralVector& y,
                            int32_t group)
{
    const size_t n = std::max(x.size(), y.size());
    LiteralVector clause;
    for (size_t i = 0; i < n; ++i) {
        LiteralVector operands;
        // For lengths 3 and 2 the last gate compares x[2] with false, so it holds just when x[2]
        // does.
        operands.push_back(i < x.size() ? x[i] : LIT_FALSE);
        operands.push_back(i < y.size() ? y[i] : LIT_FALSE);
        LiteralSlot slot = UNALLOCATED_LITERAL_SLOT;
        // Positive polarity suffices because the gate literal appears unnegated in the final
        // clause.
        formula.define_gate_literal(slot, GATE_XOR, operands, group, POLARITY_POSITIVE);
        clause.push_back(slot.literal);
    }
    formula.add_normalised_clause(clause, group);
}
