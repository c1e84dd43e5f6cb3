/*
 * Feeds predicate text to the parser and checks the exact outcome: return code, messages, exit
 * status, the tree that was built, and the state of the type table afterwards. Rejected texts
 * cover syntax, type and lexical errors, and accepted ones are compared through their printed form
 * or by walking their nodes. The scope and name counts are expected to be the same after success
 * and failure, which shows that binders close their scopes on either path. The remaining tests fix
 * the token numbers and the behaviour when the parser's stack runs out.
 */
#include <gtest/gtest.h>

#include <string>

#include "veliq/veliq_grammar.hpp"
#include "veliq_test_support.h"

namespace {

// One rejected text and its message. A location reads line.column, or line.first-end with the end
// one past the last column: in "true false" the second word fills columns 6 to 10 and is shown as
// 1.6-11.
struct ErrorCase {
    const char* text;
    const char* message;  // inside "incorrect syntax of the expression: "
};

// Each case must fail with exactly one message, leave the type table as it
// was, and leave the caller's result untouched.
void expect_rejected(const ErrorCase& c)
{
    // Names the input in any failure below, since all rows share these checks.
    SCOPED_TRACE(c.text);
    VeliqParseOutcome out = veliq_parse_text(c.text);
    EXPECT_EQ(out.code, 1);
    // The comparison covers the whole output, so a second message from the same parse would fail
    // here too.
    EXPECT_EQ(out.messages, veliq_syntax_message(c.message));
    EXPECT_EQ(out.status, 2u);
    // A constant false in the result is what stands for the caller's value that the parse did not
    // replace.
    EXPECT_EQ(out.result.kind(), VELIQ_BOOL);
    EXPECT_FALSE(out.result.boolean());
    // Texts that fail inside a binder, such as "forall x in PLACES { $x", must still return to
    // these counts. A scope left open would raise them.
    EXPECT_EQ(out.scopes, 2u);
    EXPECT_EQ(out.names, 11u);
}

TEST(VeliqParser, SyntaxErrorsNameTheUnexpectedAndExpectedTokens)
{
    // Comparisons do not chain, so the second = in "1 = 1 = 1" is refused. Columns start again on
    // each line, as the case located at 3.3 shows. In "x y" the undeclared x is reported and the
    // stray y is not.
    const ErrorCase cases[] = {
        {"", "syntax error, unexpected $end (located at 1.1)"},
        {"true false", "syntax error, unexpected TOK_FALSE (located at 1.6-11)"},
        {"forall x", "syntax error, unexpected $end, expecting TOK_IN (located at 1.9)"},
        {"1 = 1 = 1", "syntax error, unexpected '=' (located at 1.7)"},
        {"true < false != true", "syntax error, unexpected TOK_NEQ (located at 1.14-16)"},
        {"1 in {1} in {{1}}", "syntax error, unexpected TOK_IN (located at 1.10-12)"},
        {"{}", "syntax error, unexpected '}' (located at 1.2)"},
        {".", "syntax error, unexpected $undefined (located at 1.1)"},
        {"\\", "syntax error, unexpected '\\\\' (located at 1.1)"},
        {"threshold()", "syntax error, unexpected ')' (located at 1.11)"},
        {"let { true }", "syntax error, unexpected '{', expecting TOK_ID (located at 1.5)"},
        {"let x { true }", "syntax error, unexpected '{', expecting '=' (located at 1.7)"},
        {"gather x in PLACES, y in PLACES { x }", "syntax error, unexpected ',' (located at 1.19)"},
        {"\"ab\"[1 2]", "syntax error, unexpected TOK_NUM (located at 1.8)"},
        {"forall x in PLACES s.t. true { $x } }", "syntax error, unexpected '}' (located at 1.37)"},
        {"true &\n\n  ) ", "syntax error, unexpected ')' (located at 3.3)"},
        {"forall x in PLACES { $x", "syntax error, unexpected $end (located at 1.24)"},
        {"forall x in PLACES, y in PLACES { $x & $y & z }",
         "Undeclared identifier: z (located at 1.45)"},
        {"x y", "Undeclared identifier: x (located at 1.1)"},
        {"C1", "Undeclared identifier: C1 (located at 1.1-3)"},
    };
    for (const ErrorCase& c : cases)
        expect_rejected(c);
}

TEST(VeliqParser, TypeErrorsReportTheFirstFailingCheckAtItsOperand)
{
    // The location tells which check fired: a bad operand is marked alone, while two operands that
    // do not fit each other mark the whole operation. In "forall x in x { true }" the domain is
    // read before x is bound, so x is undeclared there. A let variable has the type of its
    // definition, which is why b + 1 fails when b is a state.
    const ErrorCase cases[] = {
        {"$P \"p1\" = true", "Constant expression expected (located at 1.1-8)"},
        {"forall x in PLACES { #x }",
         "Type mismatch in 'forall': the body must be a Boolean expression (located at 1.22-24)"},
        {"exists x in PLACES, y in PLACES { 1 }",
         "Type mismatch in 'exists': the body must be a Boolean expression (located at 1.35)"},
        {"threshold[true] x in PLACES { $x }",
         "Type mismatch in 'threshold[*]': the threshold must be numerical (located at 1.11-15)"},
        {"threshold x in PLACES { 1 }",
         "Type mismatch in 'threshold': the body must be a Boolean expression (located at 1.25)"},
        {"threshold(1, 2)",
         "Type mismatch in the operands of 'threshold[*]': the operands must be Boolean (located at 1.11-15)"},
        {"let n = 3 { n }",
         "Type mismatch in the overall specification: a Boolean expression is expected (located at 1.1-16)"},
        {"1 + \"a\"", "Type mismatch in the operands of '+' (located at 1.1-8)"},
        {"true + true",
         "Type mismatch in the operands of '+': expressions of type numerical, string or set are expected (located at 1.1-12)"},
        {"$P 1 + $P 2", "Constant expression expected (located at 1.1-5)"},
        {"{1} - {2}",
         "Type mismatch in the operands of '-': expressions of type numerical are expected (located at 1.1-10)"},
        {"1 \\ 2",
         "Type mismatch in the operands of '\\': expressions of type set are expected (located at 1.1-6)"},
        {"\"a\" * \"b\"",
         "Type mismatch in the operands of '*': expressions of type numerical or set are expected (located at 1.1-10)"},
        {"1 <= \"a\"", "Type mismatch in the operands of '<=' (located at 1.1-9)"},
        {"x y", "Undeclared identifier: x (located at 1.1)"},
        {"pls 1",
         "Type mismatch in the operand of 'places': expression of type condition or set thereof is expected (located at 1.5)"},
        {"pre {{C 1}}",
         "Type mismatch in the operand of 'pre': expression of type condition, event, place, transition or set thereof is expected (located at 1.5-12)"},
        {"-$P \"p1\"",
         "Type mismatch in the operand of 'unary -': expression of type numerical is expected (located at 1.2-9)"},
        {"~1",
         "Type mismatch in the operand of '~': expression of type bool is expected (located at 1.2)"},
        {"$$ 1",
         "Type mismatch in the operand of '$$': expression of type condition, event, place or signal is expected (located at 1.4)"},
        {"@T 1 & @@ C 1",
         "Type mismatch in the operand of '@@': expression of type event, transition or signal is expected (located at 1.11-14)"},
        {"S 1''",
         "Type mismatch in the operand of \"''\": expression of type signal is expected (located at 1.3)"},
        {"is_plus S 1",
         "Type mismatch in the operand of 'is_plus': expression of type event or transition is expected (located at 1.9-12)"},
        {"C \"a\" = C 1",
         "Type mismatch in the operand of 'C': expression of type numerical is expected (located at 1.3-6)"},
        {"forall x in C 1 { true }",
         "Type mismatch: the domain of the variable x must be a set (located at 1.13-16)"},
        {"forall x in x { true }", "Undeclared identifier: x (located at 1.13)"},
        {"$P \"p1\" ? fail \"a\" : true",
         "The condition of '?:' must be constant if the 'then' or 'else' expressions are of type fail (located at 1.1-8)"},
        {"$P \"p1\" ? 1 : 2",
         "The operands of '?:' must be either Boolean or constant (located at 1.1-16)"},
        {"true ? 1 : \"a\"",
         "Type mismatch in '?:': the 'then' and 'else' expressions must be of the same type (located at 1.8-15)"},
        {"1 ? true : false",
         "Type mismatch in '?:': the condition must be Boolean (located at 1.1)"},
        {"{1} in {1, 2}", "Type mismatch in the operands of 'in' (located at 1.1-14)"},
        {"1 in 1", "The second operand of 'in' is not a set (located at 1.1-7)"},
        {"{1, \"a\"}",
         "Type mismatch: all expressions in the list must be of the same type (located at 1.2)"},
        {"1 & true",
         "Type mismatch in the operands of '&': expression of type bool is expected (located at 1.1)"},
        {"true | 1",
         "Type mismatch in the operands of '|': expression of type bool is expected (located at 1.8)"},
        {"true -> 1",
         "Type mismatch in the operands of '->': expression of type bool is expected (located at 1.9)"},
        {"gather p in PLACES s.t. $p { p }", "Constant expression expected (located at 1.20-27)"},
        {"gather p in PLACES { $p } = {true}", "Constant expression expected (located at 1.22-24)"},
        {"exists x in PLACES s.t. 1 { true }",
         "Type mismatch in 's.t.': the condition must be a Boolean expression (located at 1.25)"},
        {"\"ab\"[true..]",
         "Type mismatch in the index of '[m..]': expression of type numerical is expected (located at 1.6-10)"},
        {"\"ab\"[1..true] = \"a\"",
         "Type mismatch in an index of '[m..n]': expressions of type numerical are expected (located at 1.9-13)"},
        {"1[..2] = \"a\"",
         "Type mismatch in the operand of '[..n]': expression of type string is expected (located at 1.1)"},
        {"let b = $P 1 { b + 1 = 2 }", "Type mismatch in the operands of '+' (located at 1.16-21)"},
        {"let b = 1 { let c = true { PLACES } }",
         "Type mismatch in the overall specification: a Boolean expression is expected (located at 1.1-38)"},
        {"string fail \"a\" = \"b\"",
         "Type mismatch in the operand of 'string': expression of type other than fail is expected (located at 1.8-16)"},
        {"card 1 = 1",
         "Type mismatch in the operand of 'card': expression of type set is expected (located at 1.6)"},
    };
    for (const ErrorCase& c : cases)
        expect_rejected(c);
}

TEST(VeliqParser, AcceptedPredicatesBuildTheirNodes)
{
    // A null printed form marks a text that must be rejected.
    struct Case {
        const char* text;
        const char* printed;
    };
    // The printed form shows the structure (grouping, counts, stored bounds).
    const Case cases[] = {
        {"true ? fail \"a\" : $P \"p1\"", "true ? fail \"a\" : $ P \"p1\""},
        {"let b = $P \"p1\" { b & $P \"p2\" }", "let b = $ P \"p1\" { b & $ P \"p2\" }"},
        {"{{1}} + {{2}} = {{1}}", "{{1}} + {{2}} = {{1}}"},
        {"true -> false -> true", "true -> false -> true"},
        {"(true -> false) -> true", "(true -> false) -> true"},
        {"true <-> false <-> true", "true <-> false <-> true"},
        {"~$P 1 & $P 2", "~ $ P 1 & $ P 2"},
        {"card PLACES + 1 = 2", "card PLACES + 1 = 2"},
        {"# C 1 + 2 = 3", "# C 1 + 2 = 3"},
        {"true = 1 in {1}", "true = 1 in {1}"},
        {"$$$P 1 | @@E 2 | (S 1)''", "$$$ P 1 | @@ E 2 | (S 1)''"},
        {"\"ab\"[1..] = \"b\" & \"ab\"[..1] = \"a\"", "\"ab\"[1..] = \"b\" & \"ab\"[..1] = \"a\""},
        {"threshold(true, false, true)", "threshold(true, false, true)"},
        {"threshold[3] x in PLACES { $x }", "threshold[3] x in PLACES { $ x }"},
        {"forall x in PLACES, y in post pre x s.t. $y { $x }",
         "forall x in PLACES { forall y in post pre x s.t. $ y { $ x } }"},
        {"let x = 1, y = x + 1 { $P y }", "let x = 1 { let y = x + 1 { $ P y } }"},
        {"forall PLACES in TRANSITIONS { @PLACES }", "forall PLACES in TRANSITIONS { @ PLACES }"},
        {"name S \"a\"[0..1] = \"a\"", "name S \"a\"[..1] = \"a\""},
        {"-5 = 1 - 2 * 3", "- 5 = 1 - 2 * 3"},
        {"exists s in SIGNALS s.t. is_input s { s' ^ $s }",
         "exists s in SIGNALS s.t. is_input s { s' ^ $ s }"},
        {"xorsum c in CONDITIONS { $c }", "xorsum c in CONDITIONS { $ c }"},
        {"gather p in PLACES s.t. is_init p { p } = {}", nullptr},
    };
    // The printed forms show some rewriting by the parser: several binders in one header become
    // nested ones, so a later domain or definition may use an earlier variable. A lower bound of 0
    // prints like an omitted one. A bound name may also hide a built-in one, as PLACES does.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        VeliqParseOutcome out = veliq_parse_text(c.text);
        if (!c.printed) {
            // Here only the return code is checked, and the row then ends because there is no tree
            // to print.
            EXPECT_EQ(out.code, 1);  // "{}" is no expression
            continue;
        }
        EXPECT_EQ(out.code, 0) << out.messages;
        EXPECT_EQ(out.messages, "");
        EXPECT_EQ(out.status, 0u);
        EXPECT_EQ(veliq_expr_to_string(out.result), c.printed);
        // Binders and lets must close their scopes after a successful parse as well, so the counts
        // equal those after a rejection.
        EXPECT_EQ(out.scopes, 2u);
        EXPECT_EQ(out.names, 11u);
    }
}

TEST(VeliqParser, NodesKeepCountsBoundsAndDefaults)
{
    // All four atoms are put in one text, so the tests below reach them by walking down the left
    // operands of the nested pairs.
    VeliqExpr e = veliq_parse_ok("$$P 1 & (S 1)'' & \"ab\"[1..] = \"a\" & \"ab\"[..1] = \"a\"");
    // Left-nested pairs: ((($$P 1 & (S 1)'') & ...) & ...).
    ASSERT_EQ(e.kind(), VELIQ_AND);
    // The last atom, with the open lower bound, is the right operand of the outermost pair. The
    // substring is the left side of its comparison.
    const VeliqExpr& upper_sub = e.list()->operands[1].binary()->lhs;
    ASSERT_EQ(upper_sub.kind(), VELIQ_SUBSTRING);
    // An omitted lower bound is stored as 0, the start of the string.
    EXPECT_EQ(upper_sub.ternary()->second.number(), 0);
    const VeliqExpr& left = e.list()->operands[0];
    const VeliqExpr& lower_sub = left.list()->operands[1].binary()->lhs;
    // An omitted upper bound has no fixed number, so a special end value takes its place.
    EXPECT_EQ(lower_sub.ternary()->third.number(), VELIQ_OPEN_END);
    const VeliqExpr& atoms = left.list()->operands[0];
    // A fatal check, because the accesses below assume a list node.
    ASSERT_EQ(atoms.kind(), VELIQ_AND);
    EXPECT_EQ(atoms.list()->operands[0].kind(), VELIQ_STATE);
    // The count holds the repeats after the first symbol, so $$ gives 1, and so does '' below.
    EXPECT_EQ(atoms.list()->operands[0].counted()->count, 1u);
    EXPECT_EQ(atoms.list()->operands[1].kind(), VELIQ_NEXT);
    EXPECT_EQ(atoms.list()->operands[1].counted()->count, 1u);

    VeliqExpr q = veliq_parse_ok("threshold x in PLACES { $x }");
    ASSERT_EQ(q.kind(), VELIQ_THRESHOLD);
    // Without a bracket the threshold is 2, and without s.t. the condition is the constant true,
    // so later code can read both fields without a special case.
    EXPECT_EQ(q.threshold_binder()->k.number(), 2);
    EXPECT_TRUE(q.threshold_binder()->condition.boolean());

    VeliqExpr t = veliq_parse_ok("threshold(true, false, true)");
    ASSERT_EQ(t.kind(), VELIQ_THRESHOLD_LIST);
    // The list form takes the same default of 2, however many operands it has; here there are
    // three.
    EXPECT_EQ(t.threshold_list()->k.number(), 2);
    EXPECT_EQ(t.threshold_list()->operands.size(), 3u);

    // Arithmetic on constants stays in the tree as written. The minus is a node of its own above
    // the number 5, not a negative literal.
    VeliqExpr n = veliq_parse_ok("1 + 2 = -5");
    const VeliqBinaryNode* eq = n.binary();
    EXPECT_EQ(eq->lhs.kind(), VELIQ_ADD);  // no folding
    EXPECT_EQ(eq->rhs.kind(), VELIQ_NEGATE);
    EXPECT_EQ(eq->rhs.unary()->operand.number(), 5);
}

// A lexical error ends the input: the parser then reports $end, or accepts
// what it saw; either way open binders close their scopes.
TEST(VeliqParser, LexicalErrorsInsideBindersLeaveTheTableClean)
{
    // Two messages come out in order: the lexical one, then the parser's complaint that the input
    // ended. In the first row the bad character is in column 38, so the end is reported at 39,
    // just past it.
    const std::pair<const char*, const char*> cases[] = {
        {"forall x in PLACES, y in PLACES { $x ;",
         "\nError: incorrect character: ;\n"
         "\nError: incorrect syntax of the expression: syntax error, unexpected $end (located at 1.39)\n"},
        {"let a = $P 1 { a & \"\\400\" }",
         "\nError: bad escape sequence in a std::string: \\400\n"
         "\nError: incorrect syntax of the expression: syntax error, unexpected $end (located at 1.25)\n"},
        {"exists x in PLACES s.t. /* $x",
         "\nError: run-away comment: /* $x\n"
         "\nError: incorrect syntax of the expression: syntax error, unexpected $end (located at 1.30)\n"},
    };
    // A failing row names its text and does not stop the others.
    for (auto [text, messages] : cases) {
        SCOPED_TRACE(text);
        VeliqParseOutcome out = veliq_parse_text(text);
        EXPECT_EQ(out.code, 1);
        EXPECT_EQ(out.messages, messages);
        // In each row the text ends while a variable is bound, so these counts show that the scope
        // is closed without its closing brace ever being read.
        EXPECT_EQ(out.scopes, 2u);
        EXPECT_EQ(out.names, 11u);
    }
    // The bad character follows a complete predicate, so the end of input is acceptable and the
    // parse succeeds. The return code alone hides the lexical error; only the message and the exit
    // status show it.
    VeliqParseOutcome accepted = veliq_parse_text("forall x in PLACES { $x }`");
    EXPECT_EQ(accepted.code, 0);
    EXPECT_EQ(accepted.messages, "\nError: incorrect character: `\n");
    EXPECT_EQ(accepted.status, 2u);
    EXPECT_EQ(accepted.scopes, 2u);
    EXPECT_EQ(accepted.names, 11u);
}

TEST(VeliqParser, TokenCodesAreFixed)
{
    // Bison numbers named tokens upwards from 258, after the codes for single characters. A token
    // inserted among the others shifts all later ones, and these samples from the start, middle
    // and end of the range catch that.
    EXPECT_EQ(TOK_STR, 258);
    EXPECT_EQ(TOK_DOTDOT, 273);
    EXPECT_EQ(TOK_IN, 279);
    EXPECT_EQ(TOK_UMINUS, 287);
    EXPECT_EQ(TOK_ISINIT, 296);
    EXPECT_EQ(TOK_FAIL, 306);
}

TEST(VeliqParser, NestingBeyondTheStackIsMemoryExhausted)
{
    // Each open parenthesis stays on the parser's stack until its partner is read, so 10001 of
    // them go past Bison's usual depth limit of 10000.
    VeliqParseOutcome out =
        veliq_parse_text(std::string(10001, '(') + "true" + std::string(10001, ')'));
    // Bison returns 2 when its stack is exhausted, as opposed to 1 for a rejected text.
    EXPECT_EQ(out.code, 2);
    // Searching backwards from position 0 only tests whether the output starts with this text. The
    // first 60 characters end right after "memory exhausted", which leaves out the column, since
    // that depends on how far the parser got.
    EXPECT_EQ(out.messages.rfind(
                  veliq_syntax_message("memory exhausted (located at 1.").substr(0, 60), 0),
              0u)
        << out.messages;
    // The location is checked only as far as the line number, for the same reason.
    EXPECT_NE(out.messages.find("memory exhausted (located at 1."), std::string::npos);
    EXPECT_EQ(out.status, 2u);

    // Half that depth must still parse, so the failure above comes from the limit and not from
    // nested parentheses as such.
    VeliqParseOutcome fits =
        veliq_parse_text(std::string(5000, '(') + "true" + std::string(5000, ')'));
    // The output is cut to 200 characters to keep a failure report readable.
    EXPECT_EQ(fits.code, 0) << fits.messages.substr(0, 200);
}

}  // namespace
