// Tseitin definitions of gates: output variables and the clauses that tie
// them to their gates, for one direction or both.
#include <initializer_list>
#include <utility>

#include "boolean/gate.h"
#include "boolean/literal_slot.h"
#include "boolean/sat_formula.h"

namespace {

// The two direction tests each rule out just the opposite polarity, so POLARITY_BOTH (0) passes
// both and yields the full equivalence, while 1 passes here and fails in negative_direction.
bool positive_direction(int32_t polarity)
{
    return polarity != POLARITY_NEGATIVE;
}

bool negative_direction(int32_t polarity)
{
    return polarity != POLARITY_POSITIVE;
}

// Lays a short clause into the formula's short-clause buffer and adds it.
void add_short(SatFormula& formula, int32_t group, std::initializer_list<Literal> literals)
{
    uint32_t n = 0;
    // The callers here pass at most four literals. The buffer is overwritten by the next short
    // clause, so nothing may keep a pointer into it.
    for (Literal l : literals)
        formula.short_clause[n++] = l;
    formula.add_clause(n, formula.short_clause, group);
}

Literal fresh_auxiliary(SatFormula& formula)
{
    // Auxiliaries pass true whatever restrict_branching says, unlike the gate outputs in
    // define_literal.
    return formula.new_frozen_literal(true);
}

// Each clause rules out one wrong row of the truth table. With a = b = 1, {na, nb, no} shrinks to
// no and forces the output false; with a = 1, b = 0, {na, b, o} forces it true.
void emit_xor2(SatFormula& formula, int32_t group, Literal a, Literal b, Literal o,
               int32_t polarity)
{
    Literal na = a.negated(), nb = b.negated(), no = o.negated();
    if (positive_direction(polarity)) {
        add_short(formula, group, {a, b, no});
        add_short(formula, group, {na, nb, no});
    }
    if (negative_direction(polarity)) {
        add_short(formula, group, {na, b, o});
        add_short(formula, group, {a, nb, o});
    }
}

// The positive clauses cover the four rows of even parity, where o must be false, and the negative
// ones the four of odd parity. For a = 1, b = 1, c = 0 the clause {na, nb, c, no} leaves just no.
void emit_xor3(SatFormula& formula, int32_t group, Literal a, Literal b, Literal c, Literal o,
               int32_t polarity)
{
    Literal na = a.negated(), nb = b.negated(), nc = c.negated(), no = o.negated();
    if (positive_direction(polarity)) {
        add_short(formula, group, {a, b, c, no});
        add_short(formula, group, {a, nb, nc, no});
        add_short(formula, group, {na, b, nc, no});
        add_short(formula, group, {na, nb, c, no});
    }
    if (negative_direction(polarity)) {
        add_short(formula, group, {na, b, c, o});
        add_short(formula, group, {na, nb, nc, o});
        add_short(formula, group, {a, b, nc, o});
        add_short(formula, group, {a, nb, c, o});
    }
}

// The clause of all operands (each XOR flip) plus the extra literal. Inline
// gates use the short-clause buffer; heap gates write the extra literal into
// the place their operand array keeps for it.
void add_operands_clause(SatFormula& formula, int32_t group, const Gate& gate, bool flip,
                         Literal extra)
{
    uint32_t n = gate.operand_count();
    const Literal* operands = gate.operands();
    // At most seven operands plus the extra literal fill entries 0 to 7 of the short-clause
    // buffer.
    if (n < 8) {
        formula.short_clause[0] = extra;
        for (uint32_t i = 0; i < n; ++i)
            formula.short_clause[i + 1] = flip ? operands[i].negated() : operands[i];
        formula.add_clause(n + 1, formula.short_clause, group);
        return;
    }
    // The extra literal goes one place behind the counted operands, so the gate reads the same
    // afterwards. A flipped clause cannot take this path, because negating in place would change
    // the gate's own operands.
    if (!flip && gate.operand_capacity() > n) {
        Literal* room = const_cast<Literal*>(operands);
        room[n] = extra;
        formula.add_clause(n + 1, room, group);
        return;
    }
    // Reached for a flipped clause or an operand array without a free place. The capacity n + 1 is
    // exactly what the pushes need, so the copy never grows.
    LiteralVector scratch(n + 1);
    for (uint32_t i = 0; i < n; ++i)
        scratch.push_back(flip ? operands[i].negated() : operands[i]);
    scratch.push_back(extra);
    formula.add_clause(scratch, group);
}

}  // namespace

Literal Gate::define_literal(const Gate& gate, SatFormula& formula, int32_t group, int32_t polarity)
{
    uint32_t n = gate.operand_count();
    // Neither case makes a variable or a clause: a gate without operands is the constant false,
    // and one with a single operand is that operand.
    if (n == 0)
        return LIT_FALSE;
    if (n == 1)
        return gate.operand(0);
    Literal output = formula.new_frozen_literal(formula.restrict_branching);
    emit_definition_clauses(gate, formula, group, output, polarity);
    return output;
}

void Gate::emit_definition_clauses(const Gate& gate, SatFormula& formula, int32_t group, Literal o,
                                   int32_t polarity)
{
    uint32_t n = gate.operand_count();
    const Literal* x = gate.operands();
    Literal no = o.negated();
    switch (gate.op()) {
        case GATE_XOR:
            if (n == 2) {
                emit_xor2(formula, group, x[0], x[1], o, polarity);
            } else if (n == 3) {
                emit_xor3(formula, group, x[0], x[1], x[2], o, polarity);
            } else if (n == 4) {
                // Four operands split as t = x0 ^ x1 ^ x2 and o = t ^ x3. Here t needs both
                // directions even for a one-sided o, because a single direction of the second XOR
                // already contains t in both signs.
                Literal t = fresh_auxiliary(formula);
                emit_xor3(formula, group, x[0], x[1], x[2], t, POLARITY_BOTH);
                emit_xor2(formula, group, t, x[3], o, polarity);
            } else if (n >= 5) {
                emit_xor_chain(gate, formula, group, o, polarity);
            }
            return;
        case GATE_AND:
            if (n < 2)
                return;
            // Output implies each operand, one binary clause apiece; the reverse is the single
            // long clause "some operand is false, or o".
            if (positive_direction(polarity))
                for (uint32_t i = 0; i < n; ++i)
                    add_short(formula, group, {no, x[i]});
            if (negative_direction(polarity))
                add_operands_clause(formula, group, gate, true, o);
            return;
        case GATE_OR:
            if (n < 2)
                return;
            // Dual to AND: the long clause now belongs to the positive direction and keeps the
            // operands' signs, so a large gate can use its spare operand place.
            if (positive_direction(polarity))
                add_operands_clause(formula, group, gate, false, no);
            if (negative_direction(polarity))
                for (uint32_t i = 0; i < n; ++i)
                    add_short(formula, group, {o, x[i].negated()});
            return;
        default:
            break;
    }
    // The remaining operators are defined for exactly three operands; with another count no clause
    // is emitted.
    if (n != 3)
        return;
    Literal a = x[0], b = x[1], c = x[2];
    Literal na = a.negated(), nb = b.negated(), nc = c.negated();
    switch (gate.op()) {
        // Two equal operands decide the output, so each pair gets one clause per direction. With b
        // = c = 0, {b, c, no} forces o false whatever a is.
        case GATE_MAJORITY:
            if (positive_direction(polarity)) {
                add_short(formula, group, {b, c, no});
                add_short(formula, group, {a, c, no});
                add_short(formula, group, {a, b, no});
            }
            if (negative_direction(polarity)) {
                add_short(formula, group, {nb, nc, o});
                add_short(formula, group, {na, nc, o});
                add_short(formula, group, {na, nb, o});
            }
            return;
        case GATE_ITE: {
            // Operands (condition, else, then).
            Literal e = b, t = c, ne = nb, nt = nc;
            if (positive_direction(polarity)) {
                add_short(formula, group, {na, t, no});
                add_short(formula, group, {a, e, no});
                // This clause follows from the two before it, but lets unit propagation set o
                // false when both branches are false and the condition is still open. The third
                // clause below does the same for true branches.
                add_short(formula, group, {e, t, no});
            }
            if (negative_direction(polarity)) {
                add_short(formula, group, {na, nt, o});
                add_short(formula, group, {a, ne, o});
                add_short(formula, group, {ne, nt, o});
            }
            return;
        }
        // The output is the majority of a, ¬b and c: it equals a where a and b differ, and c where
        // they agree. For a = b = 1, c = 0 the clause {nb, c, no} makes it false.
        case GATE_COMPARE_STEP:
            if (positive_direction(polarity)) {
                add_short(formula, group, {nb, c, no});
                add_short(formula, group, {a, c, no});
                add_short(formula, group, {a, nb, no});
            }
            if (negative_direction(polarity)) {
                add_short(formula, group, {b, nc, o});
                add_short(formula, group, {na, nc, o});
                add_short(formula, group, {na, b, o});
            }
            return;
        default:
            return;
    }
}

// Joins operands pairwise, level by level, until two are left for the output. Five operands give
// t0 = x0 ^ x1, t1 = x2 ^ x3 and x4, then t2 = t0 ^ t1 and x4, then o = t2 ^ x4: n - 2 auxiliaries
// in all.
void Gate::emit_xor_chain(const Gate& gate, SatFormula& formula, int32_t group, Literal output,
                          int32_t polarity)
{
    uint32_t n = gate.operand_count();
    if (n < 2)
        return;
    LiteralVector level(n);
    level.append(gate.operands(), n);
    LiteralVector next(n / 2 + 1);
    while (level.size() > 2) {
        next.clear();
        uint32_t i = 0;
        for (; i + 1 < level.size(); i += 2) {
            Literal t = fresh_auxiliary(formula);
            emit_xor2(formula, group, level[i], level[i + 1], t, POLARITY_BOTH);
            next.push_back(t);
        }
        // An odd operand out moves up unchanged and is paired on a later level.
        if (i < level.size())
            next.push_back(level[i]);
        std::swap(level, next);
    }
    // Just this last link takes the requested polarity; the inner ones are full equivalences,
    // since their outputs feed further XORs in both signs.
    emit_xor2(formula, group, level[0], level[1], output, polarity);
}

Literal SatFormula::define_gate(Gate gate, int32_t group, int32_t polarity)
{
    // A sign means the wanted function is the negation of the normalised gate. Its needed
    // direction then swaps, 1 to -1 and back, while POLARITY_BOTH stays 0, and the result is
    // negated to match.
    bool sign = gate.normalise();
    Literal result = Gate::define_literal(gate, *this, group, sign ? -polarity : polarity);
    if (sign)
        result = result.negated();
    if (gate_log && !result.is_constant())
        gate_log->record_definition(result.variable(), group, gate);
    return result;
}

// The first request defines the gate in the asked direction; a later one adds the other direction
// to the same literal. The operands must describe the same gate both times, and callers should ask
// usable_for first, as nothing here checks whether the direction is already there.
void SatFormula::define_gate_literal(LiteralSlot& slot, GateOp op, LiteralVector& operands,
                                     int32_t group, int32_t polarity)
{
    if (slot.literal == LIT_UNSET) {
        slot.literal = define_gate(Gate(op, operands), group, polarity);
        // A constant has no defining clauses left to add, so it serves both directions at once.
        slot.polarity = slot.literal.is_constant() ? POLARITY_BOTH : polarity;
        return;
    }
    // For a slot defined with polarity 1 the missing one is -1. If normalising inverts the gate,
    // it becomes 1 again and is emitted for the negated literal.
    int32_t missing = -slot.polarity;
    Gate gate(op, operands);
    bool sign = gate.normalise();
    if (sign)
        missing = -missing;
    if (gate.op() != GATE_LITERAL)
        Gate::emit_definition_clauses(gate, *this, group,
                                      sign ? slot.literal.negated() : slot.literal, missing);
    slot.polarity = POLARITY_BOTH;
}
