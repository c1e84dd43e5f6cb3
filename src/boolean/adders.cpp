/*
 * Computes the sum and carry literals of two or three inputs, with 2 * carry + sum equal to the
 * number of true inputs. Constant, equal and opposite inputs are settled first, mostly with
 * literals that already exist, and full_adder hands a case with one constant to half_adder. What
 * remains has distinct variables and gets an XOR gate for the sum and an AND or majority gate for
 * the carry. Unless the solver is zchaff, extra clauses then tie the two outputs together.
 */
#include "boolean/adders.h"

#include <initializer_list>

#include "boolean/gate.h"
#include "boolean/literal_slot.h"
#include "boolean/sat_formula.h"

namespace {

// Defines an unnormalised gate of distinct variables, logged when a log is kept.
Literal define_logged(SatFormula& formula, GateOp op, std::initializer_list<Literal> operands,
                      int32_t group)
{
    // Nothing is simplified here, so callers must first rule out constants and shared variables.
    Gate gate(op, operands);
    Literal output = Gate::define_literal(gate, formula, group, POLARITY_BOTH);
    if (formula.gate_log)
        formula.gate_log->record_definition(output.variable(), group, gate);
    return output;
}

void add_clause3(SatFormula& formula, int32_t group, Literal a, Literal b, Literal c)
{
    // The formula's scratch array is overwritten by each call, so its contents must not be relied
    // on afterwards.
    formula.short_clause[0] = a;
    formula.short_clause[1] = b;
    formula.short_clause[2] = c;
    formula.add_clause(3, formula.short_clause, group);
}

}  // namespace

void half_adder(SatFormula& formula, Literal a, Literal b, Literal& sum, Literal& carry,
                int32_t group)
{
    // The total is 1 + b: with b true it is 2, giving sum 0 and carry 1.
    if (a == LIT_TRUE) {
        sum = b.negated();
        carry = b;
        return;
    }
    if (a == LIT_FALSE) {
        sum = b;
        carry = LIT_FALSE;
        return;
    }
    if (b == LIT_TRUE) {
        sum = a.negated();
        carry = a;
        return;
    }
    if (b == LIT_FALSE) {
        sum = a;
        carry = LIT_FALSE;
        return;
    }
    // The total is 2a, so the sum bit is 0 and the carry is a.
    if (a == b) {
        sum = LIT_FALSE;
        carry = a;
        return;
    }
    // Exactly one input is true, so the total is 1.
    if (literal_is_negation_of(a, b)) {
        sum = LIT_TRUE;
        carry = LIT_FALSE;
        return;
    }
    sum = define_logged(formula, GATE_XOR, {a, b}, group);
    carry = define_logged(formula, GATE_AND, {a, b}, group);
    // Both outputs true would mean a total of 3, which two inputs cannot reach. The gates already
    // imply this clause, but with it a true sum forces the carry false directly.
    if (!formula.solver_is_zchaff) {
        formula.short_clause[0] = sum.negated();
        formula.short_clause[1] = carry.negated();
        formula.add_clause(2, formula.short_clause, group);
    }
}

void full_adder(SatFormula& formula, Literal a, Literal b, Literal c, Literal& sum, Literal& carry,
                int32_t group)
{
    if (a == LIT_FALSE)
        return half_adder(formula, b, c, sum, carry, group);
    if (b == LIT_FALSE)
        return half_adder(formula, a, c, sum, carry, group);
    if (c == LIT_FALSE)
        return half_adder(formula, a, b, sum, carry, group);
    // With one input true: sum and carry are the negations of the half
    // adder's over the negated other two.
    auto negated_half = [&](Literal x, Literal y) {
        // This works because 1 + x + y = 3 - (not x + not y), and taking a two-bit number from 3
        // flips both bits. For x = 1, y = 0 the half adder sees 0 and 1 and gives sum 1, carry 0;
        // flipped, that is sum 0, carry 1, the total 2.
        half_adder(formula, x.negated(), y.negated(), sum, carry, group);
        sum = sum.negated();
        carry = carry.negated();
    };
    if (a == LIT_TRUE)
        return negated_half(b, c);
    if (b == LIT_TRUE)
        return negated_half(a, c);
    if (c == LIT_TRUE)
        return negated_half(a, b);
    auto pair = [&](Literal s, Literal k) {
        sum = s;
        carry = k;
    };
    // Two equal inputs add 2a, which decides the carry alone and leaves the third input as the
    // sum.
    if (a == b)
        return pair(c, a);
    if (a == c)
        return pair(b, a);
    if (b == c)
        return pair(a, b);
    // Opposite inputs add exactly 1, so the total is 1 + c: c true gives sum 0 and carry 1.
    if (literal_is_negation_of(a, b))
        return pair(c.negated(), c);
    if (literal_is_negation_of(a, c))
        return pair(b.negated(), b);
    if (literal_is_negation_of(b, c))
        return pair(a.negated(), a);
    sum = define_logged(formula, GATE_XOR, {c, a, b}, group);
    carry = define_logged(formula, GATE_MAJORITY, {c, a, b}, group);
    // Also implied by the gates: both outputs true means a total of 3, so each input is true, and
    // both false means 0, so each is false. The clauses let the solver fix the inputs from the
    // outputs at once.
    if (!formula.solver_is_zchaff) {
        Literal ns = sum.negated(), nk = carry.negated();
        add_clause3(formula, group, c, ns, nk);
        add_clause3(formula, group, a, ns, nk);
        add_clause3(formula, group, b, ns, nk);
        add_clause3(formula, group, c.negated(), sum, carry);
        add_clause3(formula, group, a.negated(), sum, carry);
        add_clause3(formula, group, b.negated(), sum, carry);
    }
}
