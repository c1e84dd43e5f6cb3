// Fixed encodings over a formula: fresh literal vectors, clauses from cubes,
// at-most-one and the equivalence of two literals.
#include <algorithm>

#include "boolean/literal_vector.h"
#include "boolean/sat_formula.h"

namespace {

// Writes small constraints straight into clauses, settling constants and repeated or opposite
// literals before any pattern is laid out. A constraint that cannot hold becomes a clause of
// length 0 in the caller's group. Two-literal clauses are built in the formula's short_clause
// buffer and the others in its clause member, so neither buffer keeps its content from one clause
// to the next.
void add_empty_clause(SatFormula& formula, int32_t group)
{
    formula.add_clause(0, formula.short_clause, group);
}

// Nothing is normalised here: callers pass literals of two different variables, neither of them
// constant.
void add_binary(SatFormula& formula, int32_t group, Literal a, Literal b)
{
    if (formula.gate_log) {
        formula.gate_log->mark_literal(a);
        formula.gate_log->mark_literal(b);
    }
    formula.short_clause[0] = a;
    formula.short_clause[1] = b;
    formula.add_clause(2, formula.short_clause, group);
}

}  // namespace

LiteralVector SatFormula::new_literal_vector(uint32_t n)
{
    LiteralVector literals(n);
    for (uint32_t i = 0; i < n; ++i)
        literals.push_back(solver_->new_frozen_literal(true));
    return literals;
}

// Each cube becomes one clause: a 1 adds the literal, a 0 its negation, and other values leave the
// position out. A cube 1, 0, open over a, b, c gives a OR NOT b. The first cube's width is used
// for all of them, and literals must be at least that long.
void SatFormula::add_cube_clauses(const CubeList& cubes, const LiteralVector& literals,
                                  int32_t group)
{
    if (cubes.cubes.empty())
        return;
    uint32_t n = cubes.cubes.front().variable_count();
    for (const TernaryVector& cube : cubes.cubes) {
        clause.clear();
        for (uint32_t i = 0; i < n; ++i) {
            uint32_t value = cube.get(i);
            if (value == 1)
                clause.push_back(literals[i]);
            else if (value == 0)
                clause.push_back(literals[i].negated());
        }
        add_normalised_clause(clause, group);
    }
}

// Goes through the literals in runs of equal ones, each followed by the run of its negation, and
// counts in forced how many inputs are sure to be true.
void SatFormula::add_at_most_one(LiteralVector& literals, int32_t group)
{
    uint32_t false_count = 0, true_count = 0;
    strip_trailing_constants(literals, false_count, true_count);
    if (true_count >= 2) {
        add_empty_clause(*this, group);
        return;
    }
    uint32_t forced = true_count;
    LiteralVector singles;
    LiteralVector must_be_false;
    uint32_t n = literals.size();
    for (uint32_t i = 0; i < n;) {
        Literal x = literals[i];
        uint32_t m = 0;
        while (i < n && literals[i] == x) {
            ++m;
            ++i;
        }
        uint32_t k = 0;
        while (i < n && literal_is_negation_of(x, literals[i])) {
            ++k;
            ++i;
        }
        // Whichever value x takes, at least two inputs are true.
        if (m >= 2 && k >= 2) {
            add_empty_clause(*this, group);
            return;
        }
        // Without its negation, a literal listed once stays a free input, while one listed twice
        // or more would count double and so must be false.
        if (k == 0) {
            (m == 1 ? singles : must_be_false).push_back(x);
            continue;
        }
        // Exactly one of x and NOT x is true.
        ++forced;
        if (m >= 2)
            must_be_false.push_back(x);
        if (k >= 2)
            must_be_false.push_back(x.negated());
    }
    if (forced >= 2) {
        add_empty_clause(*this, group);
        return;
    }
    add_unit_clauses(must_be_false.size(), must_be_false.data(), group, true);
    // The one permitted true input is already used up, so the remaining ones must be false.
    if (forced == 1) {
        add_unit_clauses(singles.size(), singles.data(), group, true);
        return;
    }
    uint32_t s = singles.size();
    if (s < 2)
        return;
    // Six literals take 15 pair clauses and no new variable. From seven on the counter is used,
    // there with 6 new variables and 17 clauses instead of 21.
    if (s <= 6) {
        for (uint32_t i = 0; i < s; ++i)
            for (uint32_t j = i + 1; j < s; ++j)
                add_binary(*this, group, singles[i].negated(), singles[j].negated());
        return;
    }
    // Sequential counter: counter[i] is true once one of x0 .. xi is true.
    LiteralVector counter = new_literal_vector(s - 1);
    add_binary(*this, group, singles[0].negated(), counter[0]);
    for (uint32_t i = 1; i + 1 < s; ++i) {
        add_binary(*this, group, singles[i].negated(), counter[i]);
        add_binary(*this, group, counter[i - 1].negated(), counter[i]);
        // An earlier input is already true, so this one may not be.
        add_binary(*this, group, counter[i - 1].negated(), singles[i].negated());
    }
    // The last input has nothing after it and needs no counter of its own.
    add_binary(*this, group, counter[s - 2].negated(), singles[s - 1].negated());
}

void SatFormula::add_equivalence(Literal a, Literal b, int32_t group)
{
    // Equal literals need no clause, and a literal cannot equal its own negation.
    if (a.variable() == b.variable()) {
        if (literal_is_negation_of(a, b)) {
            clause.clear();
            add_normalised_clause(clause, group);
        }
        return;
    }
    if (a.is_constant()) {
        Literal unit = a == LIT_TRUE ? b : b.negated();
        add_unit_clauses(1, &unit, group, false);
        return;
    }
    if (b.is_constant()) {
        Literal unit = b == LIT_TRUE ? a : a.negated();
        add_unit_clauses(1, &unit, group, false);
        return;
    }
    add_binary(*this, group, a.negated(), b);
    add_binary(*this, group, a, b.negated());
}
