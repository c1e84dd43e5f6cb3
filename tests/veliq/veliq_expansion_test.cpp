/*
 * Parses short predicates, expands them against small hand-built models, normalises the result and
 * compares its printed form, or its fail message, with the expected text. Most cases go through
 * expand_text, which also checks that the environment's scopes are restored; tables of text and
 * answer go through check_cases. The remaining tests drive the environment or
 * expand_and_normalise_veliq_predicate directly, to see the form before normalisation, scope
 * shadowing, error reporting, and chains long enough to exhaust a stack if the work recursed once
 * per operand. Expansion rewrites the expression in place, so each test parses a new one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "veliq/veliq_environment.h"
#include "veliq/veliq_expansion.h"
#include "veliq/veliq_normalise.h"
#include "veliq/veliq_passes.h"
#include "small_stack.h"
#include "veliq_models.h"
#include "veliq_test_support.h"

namespace {

// One table row for check_cases. The comparison is on the exact string, so expected has to follow
// the printer's spacing: the input `$P "p"` comes back as `$ P "p"`.
struct Case {
    const char* text;
    const char* expected;  // printed normal form, or the fail message after "FAIL: "
};

// Expands and normalises the predicate over the model; a fail gives
// "FAIL: " and its message. The environment must be back at its two
// scopes afterwards.
template <class Model>
std::string expand_text(const Model& model, const std::string& text)
{
    VeliqExpr e = veliq_parse_ok(text);
    VeliqEnvironment env(model);
    // Expansion changes e itself and gives no status here; an error shows up as a fail node inside
    // e.
    env.expand(e);
    // These checks run for failing predicates too, so expansion that stops on an error still has
    // to close the scopes of the binders it had entered. A scope left open would keep its names
    // visible to the next expansion in the same environment.
    EXPECT_EQ(env.scope.scope_count(), 2u) << text;
    EXPECT_EQ(env.current, nullptr) << text;
    // Runs on a fail root as well, so normalising must leave the fail and its message intact for
    // the check below.
    normalise_veliq_predicate(e);
    if (e.kind() == VELIQ_FAIL)
        return "FAIL: " + veliq_fail_message(e);
    return veliq_expr_to_string(e);
}

// Each row gets a new environment through expand_text, so no row depends on the ones before it. A
// mismatch is reported with the row's text and the loop goes on.
template <class Model>
void check_cases(const Model& model, const std::vector<Case>& cases)
{
    for (const Case& c : cases)
        EXPECT_EQ(expand_text(model, c.text), c.expected) << c.text;
}

// None of these predicates depends on a marking or a firing, so expansion has to compute each one
// completely and leave the single constant `true`. Anything still unfolded would print as a longer
// expression and fail the comparison.
TEST(VeliqExpansion, StaticPartsFoldToTrue)
{
    veliq_models::CyclePrefix f;
    // Division truncates toward zero (-7 / 2 is -3, remainder -1) and 32-bit arithmetic wraps:
    // 2147483647 + 1 gives the minimum, and the minimum / -1 gives itself. Slice bounds are
    // inclusive and clamped: "abc"[1..5] is "bc", [-3..0] is "a", and [2..1] is empty. Lists act
    // as sorted sets, so gathering x % 2 over {3, 1, 2} turns 1, 1, 0 into {0, 1}. `string "a"`
    // keeps the quotes, hence length 3. Division by 0 and the missing place P "nope" do no harm in
    // an untaken branch, behind a false `s.t.` or after a false antecedent.
    for (const char* text : {
             "exists x in {1, 2, 3} { x = 2 }",
             "~(xorsum x in {1, 2, 3} { x > 1 })",
             "threshold[2] x in {1, 2, 3} { x > 1 }",
             "gather x in {3, 1, 2} { x % 2 } = {0, 1}",
             "{3, 1, 3, 2} = {1, 2, 3}",
             "-7 / 2 = -3",
             "-7 % 2 = -1",
             "2147483647 + 1 = -2147483647 - 1",
             "-(-2147483647 - 1) = -2147483647 - 1",
             "(-2147483647 - 1) / -1 = -2147483647 - 1",
             "(-2147483647 - 1) % -1 = 0",
             "65536 * 65536 = 0",
             "\"abc\"[1..5] = \"bc\"",
             "\"abc\"[2..1] = \"\"",
             "\"abc\"[-3..0] = \"a\"",
             "\"\"[0..0] = \"\"",
             "\"ab\" + \"c\" = \"abc\"",
             "{1, 2} < {1, 2, 3}",
             "{1, 2} <= {1, 2}",
             "~({1, 2} < {1, 2})",
             "~({3} <= {1, 2})",
             "{1, 2, 3} > {3}",
             "{1, 2} != {1, 3}",
             "{1, 2} + {2, 3} = {1, 2, 3}",
             "{1, 2} * {2, 3} = {2}",
             "{1, 2} \\ {2, 3} = {1}",
             "2 in {1, 2, 3} & ~(4 in {1, 2, 3})",
             "string 5 = \"5\"",
             "len string \"a\" = 3",
             "len \"\" = 0",
             "\"ab\" < \"b\"",
             "let y = 3 { y = 3 }",
             "(true ? 1 : 1 / 0) = 1",
             "exists x in {0, 1} s.t. x != 0 { 10 / x = 10 }",
             "xorsum x in {0, 1} s.t. x != 0 { 10 / x = 10 }",
             "threshold[1] x in {0, 1} s.t. x != 0 { 10 / x = 10 }",
             "gather x in {0, 1} s.t. x != 0 { 10 / x } = {10}",
             "false -> P \"nope\" = P \"p1\"",
         })
        EXPECT_EQ(expand_text(f.prefix, text), "true") << text;
}

TEST(VeliqExpansion, QuantifiersAndBooleanFolding)
{
    veliq_models::CyclePrefix f;
    // With no places, each quantifier must give its neutral value: true for forall, false for
    // exists and xorsum. A threshold over nothing holds only when its bound is 0, so [0] is true
    // and [1] is false.
    PnPrefix empty;
    EXPECT_EQ(expand_text(empty, "forall x in PLACES { $x }"), "true");
    EXPECT_EQ(expand_text(empty, "exists x in PLACES { $x }"), "false");
    EXPECT_EQ(expand_text(empty, "xorsum x in PLACES { $x }"), "false");
    EXPECT_EQ(expand_text(empty, "threshold[0] x in PLACES { $x }"), "true");
    EXPECT_EQ(expand_text(empty, "threshold[1] x in PLACES { $x }"), "false");
    EXPECT_EQ(expand_text(empty, "card gather x in PLACES { x } = 0"), "true");
    // Operands keep the domain's order: p, q, p1, p2. A constant operand of a threshold lowers the
    // bound: threshold[2](true, p, q) needs one more of two and becomes `|`. A bound equal to the
    // operand count becomes `&`, and a larger one becomes false. A false conjunct absorbs the
    // failing lookup of P "nope". A `let` over a marking is kept when its variable is used twice,
    // as in `y | ~y`, and replaced by its value when used once. A leftover true in an XOR negates
    // the first operand.
    check_cases(
        f.prefix,
        {
            {"forall x in PLACES { $x }", "$ P \"p\" & $ P \"q\" & $ P \"p1\" & $ P \"p2\""},
            {"exists x in PLACES { $x }", "$ P \"p\" | $ P \"q\" | $ P \"p1\" | $ P \"p2\""},
            {"exists x in PLACES s.t. false { $x }", "false"},
            {"forall x in PLACES s.t. false { $x }", "true"},
            {"forall x in PLACES s.t. is_init x { $x }", "$ P \"p1\""},
            {"forall x in PLACES { is_init x }", "false"},
            {"exists x in EVENTS { is_cutoff x }", "true"},
            {"xorsum x in {P \"p\", P \"q\"} { $x }", "$ P \"p\" ^ $ P \"q\""},
            {"threshold[2] x in {P \"p\", P \"q\", P \"p1\"} { $x }",
             "threshold($ P \"p\", $ P \"q\", $ P \"p1\")"},
            {"$P \"p1\" & false & P \"nope\" = P \"p1\"", "false"},
            {"$P \"p\" ? true : false", "$ P \"p\""},
            {"$P \"p\" ? false : true", "~ $ P \"p\""},
            {"$P \"p\" ? true : true", "true"},
            {"$P \"p\" ? $P \"q\" : false", "$ P \"p\" & $ P \"q\""},
            {"true ^ true ^ $P \"p\"", "$ P \"p\""},
            {"true ^ $P \"p\" ^ $P \"q\"", "~ $ P \"p\" ^ $ P \"q\""},
            {"$P \"p\" -> false", "~ $ P \"p\""},
            {"$P \"p\" <-> false", "~ $ P \"p\""},
            {"$P \"p\" <-> true", "$ P \"p\""},
            {"threshold[2]($P \"p\", $P \"q\")", "$ P \"p\" & $ P \"q\""},
            {"threshold[2](true, $P \"p\", $P \"q\")", "$ P \"p\" | $ P \"q\""},
            {"threshold[3]($P \"p\", $P \"q\")", "false"},
            {"threshold[0]($P \"p\")", "true"},
            {"let y = $P \"p\" { y | ~y }", "let y = $ P \"p\" { y | ~ y }"},
            {"let y = $P \"p\" { y }", "$ P \"p\""},
        });
}

// The expanded (not yet normalised) form keeps what the folding rules
// leave for the normaliser.
TEST(VeliqExpansion, EquivalenceWithTrueLeavesADoubleNegation)
{
    veliq_models::CyclePrefix f;
    VeliqExpr e = veliq_parse_ok("$P \"p\" <-> true");
    VeliqEnvironment env(f.prefix);
    // Only the first stage runs here. The same text is also a row in QuantifiersAndBooleanFolding,
    // where normalisation cancels the two negations and leaves `$ P "p"`.
    env.expand(e);
    EXPECT_EQ(veliq_expr_to_string(e), "~ ~ $ P \"p\"");
}

// A fail that decides the whole predicate becomes its root, and several such messages are joined
// by newlines without repeats. The expected strings are exact, because they are what a user reads.
TEST(VeliqExpansion, FailMessages)
{
    veliq_models::CyclePrefix f;
    // A fail beside a marking under `&`, or in one branch of a `?` whose condition is a marking,
    // cannot be settled during expansion and is reported as non-static. An XOR needs the value of
    // each operand, so a single failing one, here at x = P "q", makes the whole xorsum fail
    // directly. When the body fails for each of the four places, as in `exists x in PLACES { 1 / 0
    // = 1 }`, the message still appears once.
    check_cases(
        f.prefix,
        {
            // Each missing name once, in the order first met.
            {"P \"nope\" = P \"nope\"", "FAIL: There is no node P \"nope\""},
            {"(P \"x\" = P \"y\") <-> (P \"y\" = P \"x\") <-> (P \"x\" = P \"x\")",
             "FAIL: There is no node P \"x\"\nThere is no node P \"y\""},
            {"C 0 = C 1", "FAIL: There is no node C 0"},
            {"# C 4 = 1", "FAIL: There is no node C 4"},
            {"# E -1 = 1", "FAIL: There is no node E -1"},
            {"7 / 0 = 0", "FAIL: Division by 0: 7 / 0"},
            {"7 % 0 = 0", "FAIL: Division by 0: 7 % 0"},
            {"is_input S 1", "FAIL: Valid only in STGs: S 1"},
            {"card SS \"a\" = 0", "FAIL: Valid only in STGs: SS \"a\""},
            {"is_plus T 1", "FAIL: Valid only in STGs: is_plus T \"t1\""},
            {"card SIGNALS = 0", "FAIL: Can refer to signals only in STGs: SIGNALS"},
            {"card INPUTS = 0", "FAIL: Can refer to signals only in STGs: INPUTS"},
            {"forall x in PLACES { $x & (1 / 0 = 1) }",
             "FAIL: Non-static fail: fail \"Division by 0: 1 / 0\""},
            {"exists x in PLACES { $x & P \"nope\" = x }",
             "FAIL: Non-static fail: fail \"There is no node P \"nope\"\""},
            {"$P \"p\" ? 1 / 0 = 1 : true", "FAIL: Non-static fail: fail \"Division by 0: 1 / 0\""},
            {"exists x in PLACES { 1 / 0 = 1 }", "FAIL: Division by 0: 1 / 0"},
            {"xorsum x in PLACES { x = P \"q\" ? 1 / 0 = 1 : $x }", "FAIL: Division by 0: 1 / 0"},
            {"(1 / 0 = 1) -> $P \"p\"", "FAIL: Division by 0: 1 / 0"},
            {"(1 / 0 = 1) <-> (P \"nope\" = P \"p\")",
             "FAIL: Division by 0: 1 / 0\nThere is no node P \"nope\""},
            {"fail \"mine\"", "FAIL: mine"},
            {"card PP \"a{1001}\" = 0",
             "FAIL: Error in a regular expression \"PP \"a{1001}\"\": repeat count above 1000"},
        });
    // Only the beginning is compared: rfind with position 0 can match at index 0 and nowhere else,
    // so this is a starts-with test. The reason after the colon is left open.
    EXPECT_EQ(expand_text(f.prefix, "card PP \"(\" = 0")
                  .rfind("FAIL: Error in a regular expression \"PP \"(\"\": ", 0),
              0u);
}

// The relations describe a short chain: C 1 (p1) feeds E 1 (t1), which gives C 2 (p2), which feeds
// E 2 (t2), the cut-off; C 3 is a second instance of p1. Places p and q belong to the net, but
// `cond P "p"` is empty. Numbers in the text start at 1 and follow net order, so P 3 is p1.
TEST(VeliqExpansion, StructureOfAPetriNetPrefix)
{
    veliq_models::CyclePrefix f;
    // Operators applied to a set give the union of the results without duplicates: `pls {C 1, C
    // 3}` is just {p1}. A pattern has to match the whole name, so PP "p" finds p but not p1 or p2.
    for (const char* text : {
             "card pre C 1 = 0",
             "pre C 2 = {E 1}",
             "post C 1 = {E 1}",
             "pre E 1 = {C 1} & post E 1 = {C 2}",
             "pre P \"p1\" = {T \"t2\"} & post P \"p1\" = {T \"t1\"}",
             "pre T \"t1\" = {P \"p1\"} & post T \"t1\" = {P \"p2\"}",
             "pls C 1 = P \"p1\"",
             "pls {C 1, C 3} = {P \"p1\"}",
             "pls {C 1, C 2} = {P \"p1\", P \"p2\"}",
             "tran E 1 = T \"t1\"",
             "tran {E 2, E 1} = {T \"t1\", T \"t2\"}",
             "cond P \"p1\" = {C 1, C 3}",
             "card cond P \"p\" = 0",
             "ev T \"t2\" = {E 2}",
             "pre {E 2, E 1} = {C 1, C 2}",
             "downclose E 2 = {E 1, E 2}",
             "downclose E 1 = {E 1}",
             "downclose {E 1} = {E 1}",
             "card trig E 1 = 0",
             "trig E 2 = {E 1}",
             "CUTOFFS = {E 2}",
             "is_cutoff E 2 & ~is_cutoff E 1",
             "is_init C 1 & ~is_init C 2",
             "is_init E 1 & ~is_init E 2",
             "is_init P \"p1\" & ~is_init P \"p\"",
             "is_init T \"t1\" & ~is_init T \"t2\"",
             "# P \"p1\" = 3 & # C 1 = 1",
             "name P \"p1\" = \"p1\" & name T 2 = \"t2\"",
             "P 3 = P \"p1\"",
             "PP \"p\" = {P \"p\"}",
             "PP \"p.*\" = {P \"p\", P \"p1\", P \"p2\"}",
             "card PP \"x\" = 0",
             "TT \"t[0-9]\" = TRANSITIONS",
         })
        EXPECT_EQ(expand_text(f.prefix, text), "true") << text;
    // A cut-off event never fires in the prefix, so `$E 2` folds to false, and so does the
    // condition C 3. Its enabledness can still be asked about, so `@E 2` stays, as do the
    // non-cut-off event and its condition.
    check_cases(f.prefix, {
                              {"$E 2", "false"},
                              {"@E 2", "@ E 2"},
                              {"$C 3", "false"},
                              {"$C 2", "$ C 2"},
                              {"$E 1", "$ E 1"},
                          });
}

// Transition names here carry a component part, as in "i.a+" and "O.o+", and both a single lookup
// and a pattern accept the name with or without it. E 3 is the dummy event: `trig E 4` looks
// through it and gives the visible E 1 and E 2, while `downclose E 4` includes it.
TEST(VeliqExpansion, StructureAndNamesOfAnStgPrefix)
{
    veliq_models::DummyStgPrefix f;
    for (
        const char* text : {
            "T \"a+\" = T \"i.a+\"",
            "T \"o+\" = T \"O.o+\"",
            "TT \"o[+]\" = {T \"O.o+\"}",
            "TT \"O.o[+]\" = {T \"O.o+\"}",
            "card TT \"z\" = 0",
            "trig E 4 = {E 1, E 2}",
            "trig E 3 = {E 1, E 2}",
            "card trig E 1 = 0",
            "downclose E 4 = EVENTS",
            "card DUMMY = 1 & DUMMY = {S \"d\"}",
            "LOCAL = OUTPUTS",
            "INPUTS = {S \"a\"} & card INTERNAL = 0",
            "SIGNALS = INPUTS + OUTPUTS + DUMMY",
            "SS \"[ox]\" = OUTPUTS",
            "S 1 = S \"a\"",
            "is_input S \"a\" & is_output S \"o\" & is_dummy S \"d\" & is_local S \"x\" & ~is_local S \"a\"",
            "is_init S \"a\" & ~is_init S \"o\"",
            "~is_plus T \"d\" & ~is_minus T \"d\"",
            "is_plus E 1 & ~is_minus E 1 & is_plus T \"x+\"",
            "sig E 1 = S \"a\" & sig T \"x+\" = S \"x\"",
            "sig {E 1, E 2} = {S \"a\", S \"o\"}",
            "ev S \"a\" = {E 1} & ev S \"d\" = {E 3}",
            "tran S \"o\" = {T \"O.o+\"}",
            "tran {S \"o\", S \"a\"} = {T \"O.o+\", T \"i.a+\"}",
        })
        EXPECT_EQ(expand_text(f.prefix, text), "true") << text;
    // A dummy signal has no value, so its state, enabledness, next state and initial state are
    // errors even though the signal itself can be named and listed. `$$` gives the same message as
    // `$`. For the other signals the atoms stay in the predicate.
    check_cases(f.prefix,
                {
                    {"# T \"O.zz\" = 1", "FAIL: There is no node T \"O.zz\""},
                    {"$S \"d\"", "FAIL: Cannot refer to the state of a dummy signal in $\"d\""},
                    {"$$S \"d\"", "FAIL: Cannot refer to the state of a dummy signal in $\"d\""},
                    {"@S \"d\"",
                     "FAIL: Cannot refer to the enabledness status of a dummy signal in @\"d\""},
                    {"(S \"d\")'",
                     "FAIL: Cannot compute the next-state function for a dummy signal in \"d\"'"},
                    {"is_init S \"d\"",
                     "FAIL: Cannot refer to the initial state of a dummy signal: is_init S \"d\""},
                    {"$S \"a\" & @S \"o\"", "$ S \"a\" & @ S \"o\""},
                });
}

// In a merged process a condition may have several producers, as C 2 has E 1 and E 2.
TEST(VeliqExpansion, MergedProcessRecords)
{
    veliq_models::SmallMergedProcess f;
    for (const char* text : {
             "CUTOFFS = {E 1}",
             "pre C 2 = {E 1, E 2}",
             "pre C 3 = {E 1}",
             "is_init C 1 & ~is_init C 2",
             "is_init E 1",
             "cond P \"p\" = {C 1, C 2}",
             "ev T \"t\" = EVENTS",
         })
        EXPECT_EQ(expand_text(f.process, text), "true") << text;
    // C 2 keeps its atom because E 2 also produces it and is not a cut-off, whereas C 3 comes only
    // from the cut-off E 1 and folds to false. With several producers an event has no unique set
    // of causes, so `downclose` and `trig` are refused.
    check_cases(f.process,
                {
                    {"$C 2", "$ C 2"},
                    {"$C 3", "false"},
                    {"$E 1", "false"},
                    {"card downclose E 1 = 1",
                     "FAIL: Operator can only be applied in a branching process: downclose E 1"},
                    {"card trig E 2 = 1",
                     "FAIL: Operator can only be applied in a branching process: trig E 2"},
                    {"card SIGNALS = 0", "FAIL: Can refer to signals only in STGs: SIGNALS"},
                });
}

// A transition named by 3000 a's: the nested pattern ends with an answer.
TEST(VeliqExpansion, PathologicalPatternEnds)
{
    PnPrefix net;
    Transition* t = new Transition;
    t->name = std::string(3000, 'a');
    add_transition(net, t);
    // The name has no b, so nothing matches. A backtracking matcher would try the ways to split
    // 3000 a's into "a" and "aa", a number that grows exponentially.
    std::string out = expand_text(net, "card TT \"(a|aa)*b\" = 0");
    // Both endings are accepted: the right answer, no match, or a regular expression error from a
    // matcher that gives up. What must not happen is a hang or a crash.
    EXPECT_TRUE(out == "true" || out.rfind("FAIL: Error in a regular expression", 0) == 0) << out;
    // Without the final b the same nested pattern matches the whole name, and here an error is not
    // accepted.
    EXPECT_EQ(expand_text(net, "card TT \"(a|aa)*\" = 1"), "true");
}

TEST(VeliqExpansion, ScopesShadowAndClose)
{
    veliq_models::CyclePrefix f;
    VeliqEnvironment env(f.prefix);
    EXPECT_EQ(env.scope.scope_count(), 2u);
    // Both declarations land in the same scope. The later one wins, and closing that scope must
    // drop both, which brings back the built-in list of places from the outer scope.
    env.scope.declare("PLACES", make_veliq_number(1));
    env.scope.declare("PLACES", make_veliq_number(2));
    EXPECT_EQ(env.scope.innermost("PLACES")->number(), 2);
    env.scope.close_scope();
    EXPECT_EQ(env.scope.innermost("PLACES")->kind(), VELIQ_LIST);
    // Brings the count back to the two scopes that the last check expects after expansion.
    env.scope.open_scope();
    // The name is bound to 3 inside the braces only. The right conjunct again sees the model's
    // four places; if the binding leaked, `card` would be applied to a number.
    VeliqExpr e = veliq_parse_ok("let PLACES = 3 { PLACES = 3 } & card PLACES = 4");
    env.expand(e);
    EXPECT_EQ(veliq_expr_to_string(e), "true");
    EXPECT_EQ(env.scope.scope_count(), 2u);
}

// 200,000 operands parse into a left-deep chain; expanding it must not
// recurse once per operand.
TEST(VeliqExpansion, LongChainsExpandIntoOneList)
{
    veliq_models::CyclePrefix f;
    for (const char* op : {" & ", " | ", " ^ "}) {
        std::string text = "$P \"p\"";
        const char* constant = op[1] == '|' ? "false" : "true";  // dropped
        // Even i appends the neutral constant and odd i an atom, so 100,000 atoms join the first
        // one and 100,001 remain. For `^` the 100,000 trues also cancel in pairs, so no negation
        // is left over.
        for (int i = 0; i < 200000; ++i)
            text += std::string(op) + (i % 2 ? "$P \"q\"" : constant);
        VeliqExpr e = veliq_parse_ok(text);
        expand_and_normalise_veliq_predicate(f.prefix, e);
        // Has to stop the test on failure, since the next line dereferences the list. The size
        // shows that the nested chain became one flat list instead of a tree of pairs.
        ASSERT_NE(e.list(), nullptr) << op;
        EXPECT_EQ(e.list()->operands.size(), 100001u) << op;
    }
}

// Left-deep chains of 5,000 operands of each left-associative operator
// are expanded and normalised on a 256 KiB stack; the value is computed
// here with the same 32-bit wrap-around.
TEST(VeliqExpansion, LongChainsOfEveryOperatorNeedNoDeepStack)
{
    const int n = 5000;
    // Joins first and term(1) to term(n - 1) with op, giving n operands and n - 1 operators. Since
    // the operators associate to the left, the parsed tree is about n levels deep.
    auto chain = [n](const std::string& first, const std::string& op, auto term) {
        std::string text = first;
        for (int i = 1; i < n; ++i)
            text += op + term(i);
        return text;
    };
    auto num = [](int i) { return std::to_string(i % 10); };
    // Unsigned, because its overflow wraps by definition while signed overflow is undefined in
    // C++. The product, 3 to the power 4999, does wrap.
    uint32_t sum = 0, difference = 1000000, product = 1;
    for (int i = 1; i < n; ++i) {
        sum += static_cast<uint32_t>(i % 10);
        difference -= static_cast<uint32_t>(i % 10);
        product *= 3u;
    }
    // Writes the 32-bit pattern as a signed value in the predicate language, a negative one as a
    // subtraction from 0. It is widened to 64 bits before negation, since the minimum has no
    // positive 32-bit counterpart.
    auto as_text = [](uint32_t v) {
        int32_t x = static_cast<int32_t>(v);
        return x < 0 ? "0 - " + std::to_string(-static_cast<int64_t>(x)) : std::to_string(x);
    };
    auto place = [](int i) { return std::string(i % 2 ? "{P \"p\"}" : "{P \"q\"}"); };
    // The digits 1 to 4999 taken mod 10 sum to 500 * 45 = 22500, so the second chain ends at
    // 977500. Removing p and q again and again from the four places leaves 2, and adding them to
    // {p1} gives 3. The string chain joins 4999 copies of "ab" to an empty string, so its length
    // is 9998.
    const std::string texts[] = {
        chain("0", " + ", num) + " = " + as_text(sum),
        chain("1000000", " - ", num) + " = " + as_text(difference),
        chain("1", " * ", [](int) { return std::string("3"); }) + " = " + as_text(product),
        chain("1000000", " / ", [](int) { return std::string("1"); }) + " = 1000000",
        chain("7", " % ", [](int) { return std::string("5"); }) + " = 2",
        "card (" + chain("PLACES", " \\ ", place) + ") = 2",
        "card (" + chain("{P \"p1\"}", " + ", place) + ") = 3",
        "len (" + chain("\"\"", " + ", [](int) { return std::string("\"ab\""); }) +
            ") = " + std::to_string(2 * (n - 1)),
    };
    veliq_models::CyclePrefix f;
    for (const std::string& text : texts) {
        VeliqExpr e = veliq_parse_ok(text);
        // Parsing was done on the normal stack; just expansion and normalisation run on the small
        // one. The lambda may capture by reference because the helper joins the thread before it
        // returns. If the thread did not start, e would be untouched and the check below
        // meaningless.
        ASSERT_TRUE(run_on_small_stack([&] { expand_and_normalise_veliq_predicate(f.prefix, e); },
                                       256u << 10));
        EXPECT_EQ(veliq_expr_to_string(e), "true") << text.substr(0, 40);
    }
}

// a <-> a <-> ... <-> a (m operands) is a when m is odd and true when it is
// even: normalised, an XOR of the m atoms with m - 1 negations, of which
// pairs cancel.
TEST(VeliqExpansion, LongEquivalenceChainsNormaliseIntoOneXor)
{
    veliq_models::CyclePrefix f;
    // For m = 2001 the 2000 negations cancel completely; for m = 2000 one of the 1999 remains. The
    // equal atoms are not cancelled against each other, so the operand count is m both times.
    for (int m : {2001, 2000}) {
        std::string text = "$P \"p1\"";
        for (int i = 1; i < m; ++i)
            text += " <-> $P \"p1\"";
        VeliqExpr e = veliq_parse_ok(text);
        ASSERT_TRUE(run_on_small_stack([&] { expand_and_normalise_veliq_predicate(f.prefix, e); },
                                       256u << 10));
        // Holds for even m too: the remaining negation has to sit on an operand, not around the
        // XOR.
        ASSERT_EQ(e.kind(), VELIQ_XOR) << m;
        const std::vector<VeliqExpr>& ops = e.list()->operands;
        ASSERT_EQ(ops.size(), static_cast<size_t>(m));
        size_t negated = 0;
        for (const VeliqExpr& o : ops) {
            // The test does not fix which operand carries the negation, so it is counted and
            // stripped before the atom is compared.
            const VeliqExpr* atom = o.kind() == VELIQ_NOT ? &o.unary()->operand : &o;
            negated += o.kind() == VELIQ_NOT;
            EXPECT_EQ(veliq_expr_to_string(*atom), "$ P \"p1\"");
        }
        EXPECT_EQ(negated, static_cast<size_t>((m - 1) % 2)) << m;
    }
}

TEST(VeliqExpansion, AFailRootIsReportedAsAnError)
{
    veliq_models::CyclePrefix f;
    VeliqExpr e = veliq_parse_ok("C 0 = C 1");
    expand_and_normalise_veliq_predicate(f.prefix, e);
    // The exit status is shared by the whole process. It is cleared here so that the 2 below can
    // come only from this report, and cleared again afterwards so that it does not reach other
    // tests.
    g_exit_status.store(0);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(report_veliq_expansion_fail(e));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "\nError: failed to expand reachability expression:\nThere is no node C 0\n");
    EXPECT_EQ(g_exit_status.load(), 2u);
    g_exit_status.store(0);
    VeliqExpr ok = veliq_parse_ok("$P \"p\"");
    expand_and_normalise_veliq_predicate(f.prefix, ok);
    // A predicate that expanded normally must not be taken for an error, so the caller can go on
    // with it.
    EXPECT_FALSE(report_veliq_expansion_fail(ok));
}

}  // namespace
