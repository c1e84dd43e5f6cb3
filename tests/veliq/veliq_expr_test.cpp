/*
 * Tests the expression tree itself, without a model: copying, assignment, access by kind, value
 * order, free variables, the static test and the scope container. Expressions are parsed from text
 * or built with the make_ functions, and mostly judged by their printed form. The last expression
 * test repeats the basic operations on very deep trees, where a recursive version would overflow
 * the stack.
 */
#include <gtest/gtest.h>

#include <string>

#include "veliq/veliq_expr.h"
#include "veliq/veliq_printer.h"
#include "veliq_test_support.h"

namespace {

// A minimal record for place nodes. Ordering uses index and printing uses name. A node keeps the
// record's address, as CheckedAccessMatchesTheKind shows, so a record must outlive the expressions
// that refer to it.
struct FakeRecord {
    uint32_t index;
    std::string name;
};

TEST(VeliqExpr, CopiesAreDeepAndIndependent)
{
    VeliqExpr original = veliq_parse_ok("forall x in X s.t. a { $x & (b | c) }", true);
    const std::string text = veliq_expr_to_string(original);
    VeliqExpr copy = original;
    EXPECT_TRUE(veliq_equal(copy, original));
    // Replaces `(b | c)`, the second operand of the body, in the copy only. If the two trees
    // shared nodes, the original's text would change as well.
    copy.binder()->body.list()->operands[1] = make_veliq_bool(true);
    copy.binder()->variable = make_veliq_variable("y");
    EXPECT_EQ(veliq_expr_to_string(original), text);
    EXPECT_FALSE(veliq_equal(copy, original));
}

// In each assignment the source lies inside the target. An assignment that destroyed the old tree
// first would then read freed nodes, so the part has to be taken out before the rest is released.
// Copy, move and a move through veliq_unary_operand are each tried.
TEST(VeliqExpr, AssigningAPartOfItselfKeepsThePart)
{
    VeliqExpr e = veliq_parse_ok("(a | b) & c", true);
    e = e.list()->operands[0];  // copy of an inner node
    EXPECT_EQ(veliq_expr_to_string(e), "a | b");
    e = std::move(e.list()->operands[1]);
    EXPECT_EQ(veliq_expr_to_string(e), "b");
    VeliqExpr f = veliq_parse_ok("~ ~ a", true);
    f = std::move(*veliq_unary_operand(f));
    EXPECT_EQ(veliq_expr_to_string(f), "~ a");
}

TEST(VeliqExpr, CheckedAccessMatchesTheKind)
{
    // A counted node stores its operand beside a count, so unary() gives null for it, yet
    // veliq_unary_operand still finds the operand. The same helper reaches the message of a fail
    // node and gives null for a number, which has no operand.
    VeliqExpr e = make_veliq_counted(VELIQ_NEXT, 2, make_veliq_variable("s"));
    ASSERT_NE(e.get_if<VELIQ_NEXT>(), nullptr);
    EXPECT_EQ(e.get_if<VELIQ_NEXT>()->count, 2u);
    EXPECT_EQ(e.get_if<VELIQ_STATE>(), nullptr);
    EXPECT_EQ(e.unary(), nullptr);
    EXPECT_EQ(veliq_unary_operand(e)->text(), "s");
    VeliqExpr n = make_veliq_number(7);
    ASSERT_NE(n.get_if<VELIQ_NUMBER>(), nullptr);
    EXPECT_EQ(*n.get_if<VELIQ_NUMBER>(), 7);
    EXPECT_EQ(n.get_if<VELIQ_BOOL>(), nullptr);
    EXPECT_EQ(veliq_unary_operand(n), nullptr);
    VeliqExpr f = make_veliq_fail("m");
    EXPECT_EQ(veliq_unary_operand(f)->text(), "m");
    FakeRecord p{4, "p"};
    VeliqExpr place = make_veliq_place(&p);
    EXPECT_EQ(place.record<FakeRecord>(), &p);
}

TEST(VeliqExpr, ValueOrderSortsSets)
{
    FakeRecord p1{1, "z"}, p2{2, "a"}, p3{3, "m"};
    auto places = [](std::initializer_list<const FakeRecord*> rs) {
        std::vector<VeliqExpr> v;
        for (const FakeRecord* r : rs)
            v.push_back(make_veliq_place(r));
        return make_veliq_list(std::move(v));
    };
    // `less` is the expected answer for a before b and `greater` for b before a. Both false means
    // equal or not comparable.
    struct Case {
        VeliqExpr a, b;
        bool less, greater;
    };
    // Values of different kinds are not ordered, nor are variables. Strings compare by bytes taken
    // as unsigned, so "\xff" comes after "a". Places follow index, not name: p1 is called "z" but
    // precedes p2, called "a". A shorter list comes first whatever it holds, so {p3, p3} precedes
    // {p1, p2, p3}; at equal length the first differing element decides.
    Case cases[] = {
        {make_veliq_number(3), make_veliq_string("3"), false, false},
        {make_veliq_number(-4), make_veliq_number(3), true, false},
        {make_veliq_bool(false), make_veliq_bool(true), true, false},
        {make_veliq_string("ab"), make_veliq_string("abc"), true, false},
        {make_veliq_string("b"), make_veliq_string("abc"), false, true},
        {make_veliq_string("\xff"), make_veliq_string("a"), false, true},
        {make_veliq_place(&p2), make_veliq_place(&p1), false, true},
        {places({&p3, &p3}), places({&p1, &p2, &p3}), true, false},
        {places({&p1, &p3}), places({&p2, &p1}), true, false},
        {places({&p1, &p2}), places({&p1, &p2}), false, false},
        {make_veliq_variable("a"), make_veliq_variable("b"), false, false},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(veliq_value_less(cases[i].a, cases[i].b), cases[i].less);
        EXPECT_EQ(veliq_value_less(cases[i].b, cases[i].a), cases[i].greater);
    }
}

TEST(VeliqExpr, FreeOccurrencesRespectBinders)
{
    // A binder covers its `s.t.` condition and its body, but not its domain, a threshold's bound
    // or the value of a `let`. So x is free in `threshold[# x] y in PLACES { $y }`, and also in
    // the third row, where it is used again after the binder has closed.
    const std::pair<const char*, bool> cases[] = {
        {"forall x in {P 1} { $x }", false},
        {"forall y in {x} { $y }", true},
        {"forall x in PLACES s.t. is_init x { $x } | $x", true},
        {"let x = $P 1 { x }", false},
        {"let y = $x { y }", true},
        {"let y = a { forall x in PLACES { $x } & y }", false},
        {"threshold[# x] y in PLACES { $y }", true},
        {"threshold x in PLACES { $x }", false},
        {"gather y in PLACES { y } = {x}", true},
    };
    for (auto [text, free] : cases) {
        SCOPED_TRACE(text);
        VeliqTypeScope scope;
        open_veliq_type_scope(scope);
        declare_veliq_test_variables(scope);
        // Gives the free uses of x a declaration, so that those rows parse. Rows that bind x
        // themselves shadow it.
        scope.declare("x", VeliqDeclaration{VeliqType::scalar(VELIQ_TYPE_PLACE), true});
        FILE* f = veliq_text_file(text);
        VeliqExpr e;
        ASSERT_EQ(parse_veliq_file(f, scope, e), 0);
        fclose(f);
        EXPECT_EQ(veliq_occurs_free("x", e), free);
    }
    // The domain lies outside the binder's scope.
    VeliqExpr shadowing = make_veliq_binder(VELIQ_FORALL, make_veliq_variable("x"),
                                            make_veliq_list({make_veliq_variable("x")}),
                                            make_veliq_bool(true), make_veliq_variable("x"));
    EXPECT_TRUE(veliq_occurs_free("x", shadowing));
}

TEST(VeliqExpr, StaticTestFollowsBindings)
{
    // The answer depends on what is used, not on what is declared: `let y = $P 1 { 3 > 2 }` is
    // static because y never occurs. Nothing is folded either, so `(S 1)' | true` is dynamic
    // although its value is always true.
    const std::pair<const char*, bool> cases[] = {
        {"let y = $P 1 { 3 > 2 }", true},
        {"let y = $P 1 { y }", false},
        {"let y = true { y }", true},
        {"forall x in PLACES { is_init x }", true},
        {"forall x in PLACES { $x }", false},
        {"exists x in PLACES s.t. $x { true }", false},
        {"threshold x in PLACES { is_init x }", true},
        {"(S 1)' | true", false},
        {"fail \"a\" = fail \"b\"", true},
        {"a", false},
        {"m = 1", true},
    };
    for (auto [text, is_static] : cases) {
        SCOPED_TRACE(text);
        VeliqExpr e = veliq_parse_ok(text, true);
        VeliqStaticScope scope;
        // Here false marks a as dynamic and true marks m as static, which is what the last two
        // rows rely on. The counts below check that the test leaves the caller's scope as it found
        // it.
        scope.declare("a", false);
        scope.declare("m", true);
        EXPECT_EQ(veliq_is_static(scope, e), is_static);
        EXPECT_EQ(scope.scope_count(), 1u);
        EXPECT_EQ(scope.name_count(), 2u);
    }
    // A threshold binder whose k is dynamic is not static.
    VeliqStaticScope empty;
    // Domain, condition and body are static, so the bound alone decides. The scope is empty, which
    // means that a name without a binding counts as dynamic.
    VeliqExpr k_dynamic = make_veliq_threshold_binder(make_veliq_variable("a"),
                                                      make_veliq_variable("x"), make_veliq_list({}),
                                                      make_veliq_bool(true), make_veliq_bool(true));
    EXPECT_FALSE(veliq_is_static(empty, k_dynamic));
    EXPECT_TRUE(veliq_is_static(empty, make_veliq_list({})));
}

// Long left-deep chains are built, copied, compared, printed and destroyed
// without recursion.
TEST(VeliqExpr, DeepChainsNeedNoRecursion)
{
    const int n = 200000;
    VeliqExpr chain = make_veliq_variable("a");
    // Moving the chain into its new parent keeps each step constant in cost; copying it would make
    // the loop quadratic.
    for (int i = 1; i < n; ++i)
        chain = make_veliq_and_pair(std::move(chain), make_veliq_variable("a"));
    VeliqExpr copy = chain;
    EXPECT_TRUE(veliq_equal(chain, copy));
    std::string text = veliq_expr_to_string(copy);
    // One letter per operand and three characters for each " & ": 200,000 + 199,999 * 3 = 799,997.
    EXPECT_EQ(text.size(), size_t(n) + size_t(n - 1) * 3);
    VeliqStaticScope scope;
    EXPECT_FALSE(veliq_is_static(scope, chain));
    EXPECT_FALSE(veliq_occurs_free("b", chain));

    // Nests through unary nodes instead of lists, so copying, printing and destroying are tested
    // on the other node shape. Each of the 199,999 negations prints as "~ " and the constant adds
    // 4 characters, 400,002 in all.
    VeliqExpr right = make_veliq_bool(true);
    for (int i = 1; i < n; ++i)
        right = make_veliq_unary(VELIQ_NOT, std::move(right));
    VeliqExpr right_copy = right;
    EXPECT_EQ(veliq_expr_to_string(right_copy).size(), size_t(n - 1) * 2 + 4);
}

TEST(VeliqScope, InnerBindingsShadowAndClosingRestores)
{
    VeliqScope<int> scope;
    EXPECT_EQ(scope.scope_count(), 1u);
    EXPECT_EQ(scope.innermost("x"), nullptr);
    scope.declare("x", 1);
    scope.open_scope();
    scope.declare("x", 2);
    scope.declare("y", 3);
    // A second declaration in the same scope stacks on the first: x now has the bindings 1, 2 and
    // 4, while name_count sees two names, x and y. Closing the scope must remove both 2 and 4, not
    // just the latest, and drop y entirely.
    scope.declare("x", 4);  // twice in one scope
    EXPECT_EQ(*scope.innermost("x"), 4);
    EXPECT_EQ(scope.binding_count("x"), 3u);
    EXPECT_EQ(scope.name_count(), 2u);
    scope.close_scope();
    EXPECT_EQ(*scope.innermost("x"), 1);
    EXPECT_EQ(scope.innermost("y"), nullptr);
    EXPECT_EQ(scope.name_count(), 1u);
    EXPECT_EQ(scope.scope_count(), 1u);
}

// A set is stored under its name as a list expression. A number may shadow it in an inner scope,
// and closing that scope must bring the whole list back unchanged.
TEST(VeliqScope, ExpressionScopeDeclaresSets)
{
    FakeRecord p1{0, "p1"}, p2{1, "p2"};
    VeliqScope<VeliqExpr> scope;
    scope.declare_set("PLACES",
                      std::vector<VeliqExpr>{make_veliq_place(&p1), make_veliq_place(&p2)});
    scope.open_scope();
    scope.declare("PLACES", make_veliq_number(1));
    EXPECT_EQ(veliq_expr_to_string(*scope.innermost("PLACES")), "1");
    scope.close_scope();
    EXPECT_EQ(veliq_expr_to_string(*scope.innermost("PLACES")), "{P \"p1\", P \"p2\"}");
}

}  // namespace
