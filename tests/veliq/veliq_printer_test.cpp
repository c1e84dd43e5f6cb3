/*
 * Checks the text that veliq_expr_to_string gives for expression trees. One test parses short
 * texts and compares the print, one builds values directly with the make_veliq functions, and one
 * prints a parsed tree, parses the print again and compares both trees. Parsing goes through
 * veliq_parse_ok with its second argument true, so the texts may use the variables a to e, s, m, n
 * and X without declaring them.
 */
#include <gtest/gtest.h>

#include <string>

#include "veliq/veliq_printer.h"
#include "veliq_test_support.h"

namespace {

// Backs the values built by hand below. The index counts from zero but prints counting from one,
// so 0 shows as C 1 and 4 as E 5. Places, transitions and signals print their name instead.
struct FakeRecord {
    uint32_t index;
    std::string name;
};

TEST(VeliqPrinter, ParenthesesOnlyWherePrecedenceNeedsThem)
{
    // Pairs of input and expected print. Parentheses stay where dropping them would regroup the
    // tree: -> groups to the right, so (a -> b) -> c keeps them, while & groups to the left, so (a
    // & b) & c loses them. Parts equal to a default vanish too: a lower bound of 0, an upper bound
    // of 2147483647, a threshold of 2 and the condition s.t. true.
    const std::pair<const char*, const char*> cases[] = {
        {"a & (b -> c)", "a & (b -> c)"},
        {"(a & b) -> c", "a & b -> c"},
        {"~(a -> b)", "~(a -> b)"},
        {"~a", "~ a"},
        {"~~a", "~ ~ a"},
        {"a -> b -> c", "a -> b -> c"},
        {"(a -> b) -> c", "(a -> b) -> c"},
        {"(a -> b) <-> c", "a -> b <-> c"},
        {"a <-> (b <-> c)", "a <-> (b <-> c)"},
        {"(a ? b : c) ? d : e", "(a ? b : c) ? d : e"},
        {"a ? b : (c ? d : e)", "a ? b : c ? d : e"},
        {"a ? (b ? c : d) : e", "a ? (b ? c : d) : e"},
        {"(m - n) + m = n", "m - n + m = n"},
        {"m - (n + m) = n", "m - (n + m) = n"},
        {"m * (n * m) = n / m % n", "m * (n * m) = n / m % n"},
        {"(m = n) = true", "(m = n) = true"},
        {"a & (b & c)", "a & (b & c)"},
        {"(a & b) & c", "a & b & c"},
        {"(a | b) & c ^ d", "(a | b) & c ^ d"},
        {"a | b & c", "a | b & c"},
        {"s[0..n] = s", "s[..n] = s"},
        {"s[m..2147483647] = s", "s[m..] = s"},
        {"s[1..2][m..] = s", "s[1..2][m..] = s"},
        {"(s + s)[1..2] = s", "(s + s)[1..2] = s"},
        {"forall x in X s.t. true { a }", "forall x in X { a }"},
        {"threshold[2] x in X { a }", "threshold x in X { a }"},
        {"threshold[m + 1] x in X s.t. $x { a }", "threshold[m + 1] x in X s.t. $ x { a }"},
        {"threshold[2](a, b)", "threshold(a, b)"},
        {"threshold[3](a,b)", "threshold[3](a, b)"},
        {"$P \"p1\"", "$ P \"p1\""},
        {"$$P \"p1\"", "$$ P \"p1\""},
        {"@(T 1)", "@ T 1"},
        {"(S 1)''", "(S 1)''"},
        {"~ (S s)'", "~ (S s)'"},
        {"$P(m + 1)", "$ P(m + 1)"},
        {"card (X + X) = # P 1 + 1", "card(X + X) = # P 1 + 1"},
        {"fail \"x\"", "fail \"x\""},
        {"-(m + n) = - 5", "-(m + n) = - 5"},
        {"let y = a { y | b }", "let y = a { y | b }"},
        {"gather p in X { name p } = {\"a\", s}", "gather p in X { name p } = {\"a\", s}"},
        {"m in {1, 2} = true", "m in {1, 2} = true"},
    };
    // The trace names the input in a failure message, since one loop runs all the cases.
    for (auto [text, printed] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(veliq_expr_to_string(veliq_parse_ok(text, true)), printed);
    }
}

TEST(VeliqPrinter, ValuesOfTheModel)
{
    // The place has index 2 but prints as P "p1", which shows that the name wins over the number.
    FakeRecord c0{0, ""}, e4{4, ""}, p{2, "p1"}, t{3, "t"}, s{1, "x"};
    EXPECT_EQ(veliq_expr_to_string(make_veliq_condition(&c0)), "C 1");
    EXPECT_EQ(veliq_expr_to_string(make_veliq_event(&e4)), "E 5");
    EXPECT_EQ(veliq_expr_to_string(make_veliq_list(
                  {make_veliq_place(&p), make_veliq_transition(&t), make_veliq_signal(&s)})),
              "{P \"p1\", T \"t\", S \"x\"}");
    // A count of 0 still prints one $ sign.
    EXPECT_EQ(veliq_expr_to_string(make_veliq_counted(VELIQ_STATE, 0, make_veliq_place(&p))),
              "$ P \"p1\"");
    // The inner quote is printed as it stands, with no backslash added.
    EXPECT_EQ(veliq_expr_to_string(make_veliq_string("a\"b")), "\"a\"b\"");
    // A negative constant prints without a space, unlike the minus operator applied to 5, which
    // prints as - 5.
    EXPECT_EQ(veliq_expr_to_string(make_veliq_number(-3)), "-3");
    EXPECT_EQ(veliq_expr_to_string(make_veliq_list({})), "{}");
    // A lower bound below zero is left out just as 0 is.
    EXPECT_EQ(veliq_expr_to_string(make_veliq_substring(
                  make_veliq_variable("s"), make_veliq_number(-1), make_veliq_number(2))),
              "s[..2]");
    EXPECT_EQ(veliq_expr_to_string(make_veliq_fail("Failed to read the property")),
              "fail \"Failed to read the property\"");
    // The normaliser's n-ary lists: an inner list of the same kind in the
    // middle needs parentheses, a left-associative one first does not.
    std::vector<VeliqExpr> ops;
    ops.push_back(make_veliq_and_pair(make_veliq_variable("a"), make_veliq_variable("b")));
    // Without parentheses, c & d in this place would read back as ((a & b) & c) & d, which is a
    // different tree.
    ops.push_back(make_veliq_and_pair(make_veliq_variable("c"), make_veliq_variable("d")));
    ops.push_back(make_veliq_variable("e"));
    EXPECT_EQ(veliq_expr_to_string(make_veliq_list(VELIQ_AND, std::move(ops))),
              "a & b & (c & d) & e");
}

// print(parse(t)) reads back into an equal tree, which prints the same.
TEST(VeliqPrinter, PrintedTextParsesBackIntoAnEqualTree)
{
    // These texts need not be in printed form, since the test compares trees and the second print.
    // Each must parse without messages under the test variables; an inner binding may reuse one of
    // their names, as let a = 1 does.
    const char* const corpus[] = {
        "true",
        "false",
        "a & (b -> c)",
        "(a & b) -> c",
        "~(a -> b)",
        "a -> b -> c",
        "(a -> b) -> c",
        "(a <-> b) <-> c",
        "a <-> (b <-> c)",
        "(a ? b : c) ? d : e",
        "a ? b : (c ? d : e)",
        "a ? (b ? c : d) : e",
        "(a | b) ^ (c & d)",
        "a ^ (b ^ c)",
        "(m - n) + m = n",
        "m - (n + m) = n",
        "m * (n / m) % n = -m",
        "-(-m) = m",
        "m < n",
        "m != n",
        "(m >= n) = (n <= m)",
        "s[0..n] = s[m..]",
        "s[..2][1..] = \"\"",
        "(s + s)[m..n] = s",
        "name S s = s",
        "len s + 1 > m",
        "string X = s",
        "forall x in X s.t. true { $x }",
        "exists x in X, y in X s.t. x != y { $x & $y }",
        "xorsum x in PLACES { $x }",
        "threshold[2] x in X { $x }",
        "threshold[m] x in X { $x }",
        "threshold(a, b, c)",
        "threshold[m + 1](a, ~b)",
        "let y = a, z = m { y & z > 1 }",
        "gather p in X s.t. is_init p { name p } = {\"a\"}",
        "card (X + X) = 1",
        "card X * 2 = 1",
        "pre post pre {P 1, P \"p\"} = TRANSITIONS",
        "$$P \"p1\" | @@@T 2 | (S 1)''' | @E 3 | $C 4",
        "~$P 1 & $S \"s\"",
        "is_cutoff E 1 & is_input S 1 & is_output S 1 & is_internal S 1",
        "is_dummy S 1 | is_local S 1 | is_plus T 1 | is_minus E 2 | is_init C 1",
        "downclose E 1 * downclose {E 2} = trig E 3 \\ {E 4}",
        "cond P 1 = {C 1}",
        "ev S 1 + ev {T 1} = EVENTS",
        "pls C 1 = P 1 & pls {C 1} = {P 1}",
        "tran E 1 = T 1 & tran S 1 = {T 1}",
        "sig T 1 = S 1 & sig {E 1} = SIGNALS",
        "PP \"p*\" + PP s = PLACES & TT s = TRANSITIONS & SS s = INPUTS",
        "# C 1 = 1",
        "true ? fail \"a\" : $P \"p1\"",
        "m in {1, 2} = (n in {3})",
        "{{1}} + {{2}} = {{1}, {2}}",
        "let a = 1 { forall a in X { $a } }",
        "forall x in X { exists y in post pre x { $y -> x = y } }",
    };
    for (const char* text : corpus) {
        SCOPED_TRACE(text);
        VeliqExpr first = veliq_parse_ok(text, true);
        std::string printed = veliq_expr_to_string(first);
        // The second parse starts from a fresh type table, so nothing from the first can help it
        // to resolve names.
        VeliqExpr second = veliq_parse_ok(printed, true);
        // Comparing trees is what catches lost parentheses. If (a -> b) -> c were printed as a ->
        // b -> c, that text would print as itself again and the text check below would pass.
        EXPECT_TRUE(veliq_equal(first, second)) << printed << "\n" << veliq_expr_to_string(second);
        EXPECT_EQ(veliq_expr_to_string(second), printed);
    }
}

}  // namespace
