/*
 * Checks the normaliser in three ways: against printed normal forms, against the truth table of
 * the input, and against a plain recursive version of the rules run on random trees. The
 * normaliser rewrites its argument in place, so the tests keep a copy or a printed form of the
 * input. Printed forms are compared exactly, which makes operand order part of what is tested. The
 * evaluator and the recursive rules are written independently of the normaliser, so a disagreement
 * points at one of the two sides.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "veliq/veliq_normalise.h"
#include "veliq_test_support.h"

namespace {

// Value of a Boolean tree over the variables a to e, bit i of `bits`
// giving the i-th letter; lets bind their variable.
bool truth(const VeliqExpr& e, unsigned bits, std::map<std::string, bool>& lets)
{
    switch (e.kind()) {
        case VELIQ_BOOL:
            return e.boolean();
        // Let-bound names are looked up first, so a let may hide a letter. Any other name picks a
        // bit by its first letter: c reads bit 2.
        case VELIQ_VARIABLE: {
            auto it = lets.find(e.text());
            if (it != lets.end())
                return it->second;
            return (bits >> (e.text()[0] - 'a')) & 1;
        }
        case VELIQ_NOT:
            return !truth(e.unary()->operand, bits, lets);
        case VELIQ_IF: {
            const VeliqTernaryNode* t = e.ternary();
            return truth(t->first, bits, lets) ? truth(t->second, bits, lets)
                                               : truth(t->third, bits, lets);
        }
        case VELIQ_IMPLIES:
            return !truth(e.binary()->lhs, bits, lets) || truth(e.binary()->rhs, bits, lets);
        case VELIQ_IFF:
            return truth(e.binary()->lhs, bits, lets) == truth(e.binary()->rhs, bits, lets);
        case VELIQ_AND:
        case VELIQ_OR:
        case VELIQ_XOR: {
            // The fold starts from the neutral value, true for & and false for | and ^. Each
            // operand is evaluated before it is combined, so an unexpected kind is reported even
            // when the result is already settled.
            bool and_ = e.kind() == VELIQ_AND;
            bool v = and_;
            for (const VeliqExpr& o : e.list()->operands) {
                bool x = truth(o, bits, lets);
                v = e.kind() == VELIQ_XOR ? v != x : and_ ? v && x : v || x;
            }
            return v;
        }
        // Counts the true operands and compares with k, so a threshold holds when at least k of
        // them are true.
        case VELIQ_THRESHOLD_LIST: {
            int32_t n = 0;
            for (const VeliqExpr& o : e.threshold_list()->operands)
                n += truth(o, bits, lets);
            return n >= e.threshold_list()->k.number();
        }
        // The definition is evaluated with the outer bindings and stored in a copy of the map, so
        // the name is visible in the body only and an outer binding of the same name survives.
        case VELIQ_LET: {
            const VeliqTernaryNode* t = e.ternary();
            std::map<std::string, bool> inner = lets;
            inner[t->first.text()] = truth(t->second, bits, lets);
            return truth(t->third, bits, inner);
        }
        // A kind this evaluator does not handle fails the test instead of passing unnoticed as
        // false.
        default:
            ADD_FAILURE() << "unexpected kind " << e.kind();
            return false;
    }
}

// Walks the tree and accepts a negation only directly above a variable or a state, enabled or next
// atom. The walk stops at such a negation and does not look inside the atom.
bool negation_only_on_leaves(const VeliqExpr& e)
{
    if (e.kind() == VELIQ_NOT) {
        VeliqExprKind k = e.unary()->operand.kind();
        return k == VELIQ_VARIABLE || k == VELIQ_STATE || k == VELIQ_ENABLED || k == VELIQ_NEXT;
    }
    std::vector<const VeliqExpr*> children;
    e.children(children);
    for (const VeliqExpr* c : children)
        if (!negation_only_on_leaves(*c))
            return false;
    return true;
}

// Each case: the normal form printed, the same truth table as the input on
// every assignment of a to e, and negations only on leaves.
TEST(VeliqNormalise, RewritesKeepTheTruthTable)
{
    struct Case {
        const char* text;
        const char* expected;
    };
    // Negating "at least k of n" gives "at least n - k + 1 of the negated n": k = 2 of 3 stays 2,
    // which prints without a bracket, and k = 1 becomes 3. In these rows a let bound to a literal
    // or a variable is replaced by it, while one bound to a & b stays unless its body is just the
    // variable or its negation.
    const Case cases[] = {
        {"~(a & ~b)", "~ a | b"},
        {"~~~a", "~ a"},
        {"~~a", "a"},
        {"~(c ? a : b)", "c ? ~ a : ~ b"},
        {"~threshold[2](a, b, c)", "threshold(~ a, ~ b, ~ c)"},
        {"~threshold[1](a, b, c)", "threshold[3](~ a, ~ b, ~ c)"},
        {"~a ^ ~b ^ c", "b ^ c ^ a"},
        {"~a ^ ~b ^ ~c", "b ^ ~ c ^ a"},
        {"~(a ^ b)", "~ a ^ b"},
        {"a & (b & c) & (d & e)", "b & e & a & c & d"},
        {"a ^ b ^ c", "b ^ c ^ a"},
        {"(a | b) | (c | d)", "b | d | a | c"},
        {"~(a | (b & ~c))", "~ a & (~ b | c)"},
        {"let x = ~a { x | b }", "~ a | b"},
        {"let x = a & b { x }", "a & b"},
        {"let x = a & b { ~x }", "~ a | ~ b"},
        {"let x = a & b { x | c }", "let x = a & b { x | c }"},
        {"let x = a { let y = x { ~y & c } }", "~ a & c"},
        {"let y = a & b { let x = y { ~x & c } }", "let y = a & b { ~ y & c }"},
        {"~let x = a & b { x | c }", "let x = a & b { ~ x & ~ c }"},
    };
    for (const Case& c : cases) {
        VeliqExpr original = veliq_parse_ok(c.text, true);
        // The rewrite works in place, so the parsed tree is kept for the truth table comparison.
        VeliqExpr e = original;
        normalise_veliq_predicate(e);
        EXPECT_EQ(veliq_expr_to_string(e), c.expected) << c.text;
        EXPECT_TRUE(negation_only_on_leaves(e)) << c.text;
        // Five letters give 32 assignments. Letters that a case does not use merely repeat
        // results.
        for (unsigned bits = 0; bits < 32; ++bits) {
            std::map<std::string, bool> l1, l2;
            EXPECT_EQ(truth(original, bits, l1), truth(e, bits, l2)) << c.text << " at " << bits;
        }
    }
}

VeliqExpr var(const char* name)
{
    return make_veliq_variable(name);
}
VeliqExpr negated(const char* name)
{
    return make_veliq_unary(VELIQ_NOT, var(name));
}

// Flat operand lists, as the expansion builds them.
TEST(VeliqNormalise, FlatListsFlattenAndCancelInOrder)
{
    // The parser yields nested pairs, so a list of three operands has to be built by hand.
    // Splicing puts the last inner operand in the slot and appends the rest: a, (b & c), (d & e)
    // becomes a, c, (d & e), b and then a, c, e, b, d.
    std::vector<VeliqExpr> ops;
    ops.push_back(var("a"));
    ops.push_back(make_veliq_and_pair(var("b"), var("c")));
    ops.push_back(make_veliq_and_pair(var("d"), var("e")));
    VeliqExpr e = make_veliq_list(VELIQ_AND, std::move(ops));
    normalise_veliq_predicate(e);
    EXPECT_EQ(veliq_expr_to_string(e), "a & c & e & b & d");
    // Two negations under ^ cancel each other, so both go and the order of the operands stays.
    std::vector<VeliqExpr> x1;
    x1.push_back(negated("a"));
    x1.push_back(negated("b"));
    x1.push_back(var("c"));
    VeliqExpr x = make_veliq_list(VELIQ_XOR, std::move(x1));
    normalise_veliq_predicate(x);
    EXPECT_EQ(veliq_expr_to_string(x), "a ^ b ^ c");
    std::vector<VeliqExpr> x2;
    // With three negations only the first two cancel, and the one on c remains.
    for (const char* n : {"a", "b", "c"})
        x2.push_back(negated(n));
    VeliqExpr y = make_veliq_list(VELIQ_XOR, std::move(x2));
    normalise_veliq_predicate(y);
    EXPECT_EQ(veliq_expr_to_string(y), "a ^ b ^ ~ c");
}

TEST(VeliqNormalise, FailsAndConstantsAreLeftAlone)
{
    VeliqExpr f = make_veliq_fail("x");
    normalise_veliq_predicate(f);
    EXPECT_EQ(f.kind(), VELIQ_FAIL);
    VeliqExpr t = make_veliq_bool(true);
    normalise_veliq_predicate(t);
    EXPECT_TRUE(t.boolean());
}

}  // namespace

namespace {

// The rules for negations and Boolean lists, applied by plain recursion.
void reference_normalise(VeliqExpr& slot);

// Pushes the negation at slot one step down; slot must hold a negation. The operand is moved out
// first, because assigning to slot replaces the node that held it.
void reference_negate(VeliqExpr& slot)
{
    VeliqExpr x = std::move(slot.unary()->operand);
    switch (x.kind()) {
        case VELIQ_NOT: {
            VeliqExpr y = std::move(x.unary()->operand);
            slot = std::move(y);
            // Removing a pair may expose another negation, so ~~~a goes through here again and
            // ends as ~a.
            if (slot.kind() == VELIQ_NOT)
                reference_negate(slot);
            return;
        }
        case VELIQ_AND:
        case VELIQ_OR: {
            std::vector<VeliqExpr> ops;
            for (VeliqExpr& o : x.list()->operands)
                ops.push_back(make_veliq_unary(VELIQ_NOT, std::move(o)));
            // De Morgan: the list changes between & and |, and each operand carries its own
            // negation, which the caller pushes further when it normalises the new list.
            slot = make_veliq_list(x.kind() == VELIQ_AND ? VELIQ_OR : VELIQ_AND, std::move(ops));
            return;
        }
        case VELIQ_XOR: {
            std::vector<VeliqExpr> ops = std::move(x.list()->operands);
            // Negating one operand is enough to flip an exclusive or, so ~(a ^ b) becomes ~a ^ b.
            ops[0] = make_veliq_unary(VELIQ_NOT, std::move(ops[0]));
            slot = make_veliq_list(VELIQ_XOR, std::move(ops));
            return;
        }
        default:
            // There is no rule for this kind, so the operand that was moved out is put back and
            // the negation stays.
            slot.unary()->operand = std::move(x);
    }
}

void reference_normalise(VeliqExpr& slot)
{
    if (slot.kind() == VELIQ_NOT) {
        reference_negate(slot);
        // A negation still present here sits on an operand without a rule. Recursing on it would
        // never end.
        if (slot.kind() != VELIQ_NOT)
            reference_normalise(slot);
        return;
    }
    if (slot.kind() != VELIQ_AND && slot.kind() != VELIQ_OR && slot.kind() != VELIQ_XOR)
        return;
    std::vector<VeliqExpr>& ops = slot.list()->operands;
    // Operands come first, so that each nested list is already flat and its negations have been
    // pushed down before it is spliced.
    for (VeliqExpr& o : ops)
        reference_normalise(o);
    // The size is read afresh in each round because the body appends. The operand put in the slot
    // needs no second look, as a flat inner list holds none of its own kind.
    for (size_t i = 0; i < ops.size(); ++i) {
        if (ops[i].kind() != slot.kind())
            continue;
        // The inner operands are moved out before the slot is overwritten, since that would
        // destroy the list that owns them.
        std::vector<VeliqExpr> inner = std::move(ops[i].list()->operands);
        ops[i] = std::move(inner.back());
        inner.pop_back();
        for (VeliqExpr& c : inner)
            ops.push_back(std::move(c));
    }
    if (slot.kind() != VELIQ_XOR)
        return;
    size_t m = 0;
    for (const VeliqExpr& o : ops)
        m += o.kind() == VELIQ_NOT;
    if (m < 2)
        return;
    // Negations cancel in pairs, so an odd count is rounded down: with three, the first two are
    // stripped and the last is kept.
    m -= m % 2;
    for (size_t i = 0; i < ops.size() && m > 0; ++i) {
        if (ops[i].kind() != VELIQ_NOT)
            continue;
        VeliqExpr inner = std::move(ops[i].unary()->operand);
        ops[i] = std::move(inner);
        --m;
    }
}

// A random tree over a to e: lists of one kind nest mostly in their first
// operand (left-deep chains), sometimes elsewhere, with negations between.
VeliqExpr random_tree(unsigned& seed, int depth)
{
    // A small generator whose state is the caller's seed, so successive trees differ while the
    // whole run is repeatable. The result lies between 0 and n - 1, and n must not be zero.
    auto next = [&seed](unsigned n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    // The depth can drop below zero, since later operands subtract two. One draw in five also ends
    // a branch early.
    if (depth <= 0 || next(5) == 0) {
        VeliqExpr v = make_veliq_variable(std::string(1, static_cast<char>('a' + next(5))));
        return next(3) == 0 ? make_veliq_unary(VELIQ_NOT, std::move(v)) : v;
    }
    if (next(4) == 0)
        return make_veliq_unary(VELIQ_NOT, random_tree(seed, depth - 1));
    const VeliqExprKind kinds[] = {VELIQ_AND, VELIQ_OR, VELIQ_XOR};
    VeliqExprKind kind = kinds[next(3)];
    std::vector<VeliqExpr> ops;
    ops.push_back(random_tree(seed, depth - 1));
    // Adds one to three operands to the first, for two to four in all. About half of them are
    // plain leaves.
    for (unsigned i = 0, n = 1 + next(3); i < n; ++i)
        ops.push_back(random_tree(seed, next(2) ? 0 : depth - 2));
    return make_veliq_list(kind, std::move(ops));
}

}  // namespace

// The normaliser, which splices left-deep chains without recursion, agrees
// with the rules applied recursively, operand order included.
TEST(VeliqNormalise, ChainsAgreeWithTheRecursiveRules)
{
    unsigned seed = 7;
    for (int round = 0; round < 400; ++round) {
        // Depths run from 2 to 10, and the fixed seed gives the same 400 trees in every run.
        VeliqExpr e = random_tree(seed, 2 + round % 9);
        VeliqExpr expected = e;
        reference_normalise(expected);
        // Printed before the rewrite, so that a failure can show the tree that caused it.
        std::string before = veliq_expr_to_string(e);
        normalise_veliq_predicate(e);
        EXPECT_EQ(veliq_expr_to_string(e), veliq_expr_to_string(expected)) << before;
    }
}
