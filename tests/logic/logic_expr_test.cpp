/*
 * Checks logic expressions as text, under negation, under evaluation and as hashes. Small builders
 * make the trees, so a case reads close to the formula it stands for. Fixed cases pin exact
 * results, while random trees check that negation and evaluation agree on every assignment of four
 * variables.
 */
#include <gtest/gtest.h>

#include <random>

#include "logic/logic_expr.h"

namespace {

LogicExpr lit(const char* name, bool negated = false)
{
    return LogicExpr::make_literal(name, negated);
}

LogicExpr conj(std::vector<LogicExpr> children)
{
    return LogicExpr::make_and(std::move(children));
}

LogicExpr disj(std::vector<LogicExpr> children)
{
    return LogicExpr::make_or(std::move(children));
}

TEST(LogicExprText, EquationVerilogAndLiteralCount)
{
    struct Case {
        LogicExpr e;
        const char* equation;
        const char* verilog;
        unsigned literals;
    } cases[] = {
        {conj({lit("a"), disj({lit("b"), lit("c", true)})}), "a (b + c')", "a & (b | ~c)", 3},
        {disj({conj({lit("a"), lit("b")}), lit("c")}), "a b + c", "a & b | c", 3},
        {conj({lit("a"), conj({lit("b"), lit("c")})}), "a b c", "a & b & c", 3},
        {LogicExpr(true), "1", "1'b1", 0},
        {LogicExpr(false), "0", "1'b0", 0},
        {conj({}), "", "", 0},
        {disj({}), "", "", 0},
        {conj({lit("x.1"), lit("module", true)}), "x.1 module'", "\\x.1  & ~\\module ", 2},
        {lit("a b"), "a b", "\\a_b ", 1},
    };
    // The expected equation goes into the later messages to tell which row failed.
    for (const Case& c : cases) {
        EXPECT_EQ(expr_to_equation(c.e), c.equation);
        EXPECT_EQ(expr_to_verilog(c.e), c.verilog) << c.equation;
        EXPECT_EQ(expr_literal_count(c.e), c.literals) << c.equation;
    }
    EXPECT_EQ(verilog_identifier("_a$1"), "_a$1");
    // A leading digit forces the escaped form, whose trailing space is part of the name's syntax
    // because it ends the identifier.
    EXPECT_EQ(verilog_identifier("1a"), "\\1a ");
}

TEST(LogicExprNegation, PushedToTheLiterals)
{
    EXPECT_EQ(expr_negate(conj({lit("a"), lit("b", true)})), disj({lit("a", true), lit("b")}));
    EXPECT_EQ(expr_negate(LogicExpr(true)), LogicExpr(false));
    // The outer OR becomes an AND, so the inner OR needs parentheses: a b + c turns into (a' + b')
    // c'.
    EXPECT_EQ(expr_to_equation(expr_negate(disj({conj({lit("a"), lit("b")}), lit("c")}))),
              "(a' + b') c'");
}

LogicExpr random_expr(std::mt19937& rng, int depth)
{
    static const char* names[] = {"a", "b", "c", "d"};
    // Depth 0 allows only the leaf kinds 2 and 3, which ends the recursion.
    unsigned kind = depth == 0 ? 2 + rng() % 2 : rng() % 4;
    if (kind == 2)
        return rng() % 8 == 0 ? LogicExpr(rng() % 2 == 0) : lit(names[rng() % 4], rng() % 2);
    if (kind == 3)
        return lit(names[rng() % 4], rng() % 2);
    std::vector<LogicExpr> children;
    // Zero to three children, so empty and single-child nodes are tried too.
    for (unsigned k = rng() % 4; k > 0; --k)
        children.push_back(random_expr(rng, depth - 1));
    return kind == 0 ? conj(std::move(children)) : disj(std::move(children));
}

TEST(LogicExprEvaluation, NegationFlipsEveryValue)
{
    std::mt19937 rng(51);
    for (int round = 0; round < 200; ++round) {
        LogicExpr e = random_expr(rng, 3);
        LogicExpr n = expr_negate(e);
        EXPECT_EQ(expr_literal_count(n), expr_literal_count(e));
        // Compares the trees themselves, not just their values, so negating twice must restore the
        // same structure.
        EXPECT_EQ(expr_negate(n), e);
        // Each bit of r sets one variable, so 16 rows cover every assignment; r = 5 sets a and c.
        for (unsigned r = 0; r < 16; ++r) {
            std::unordered_map<std::string, bool> values{
                {"a", r & 1}, {"b", (r >> 1) & 1}, {"c", (r >> 2) & 1}, {"d", (r >> 3) & 1}};
            EXPECT_NE(expr_evaluate(e, values), expr_evaluate(n, values)) << expr_to_equation(e);
        }
    }
    // Empty nodes take the neutral value of their operator: true for AND, false for OR.
    EXPECT_TRUE(expr_evaluate(conj({}), {}));
    EXPECT_FALSE(expr_evaluate(disj({}), {}));
    EXPECT_TRUE(expr_evaluate(lit("a", true), {{"a", false}}));
}

TEST(LogicExprHash, FixedValues)
{
    // Worked out from the FNV-1a and combine rules.
    EXPECT_EQ(expr_hash(LogicExpr(true)), 0x040c5b8cu);
    EXPECT_EQ(expr_hash(LogicExpr(false)), 0x050c5d1fu);
    EXPECT_EQ(expr_hash(lit("a")), 0x3b5d050fu);
    EXPECT_EQ(expr_hash(lit("a", true)), 0x3a5d03bcu);
    EXPECT_EQ(expr_hash(conj({lit("a"), lit("b", true)})), 0x4167594au);
    EXPECT_EQ(expr_hash(disj({conj({lit("a"), lit("b")}), lit("c")})), 0x0863dcf1u);
    // Without children only the operator can tell these two apart, so it must enter the hash.
    EXPECT_EQ(expr_hash(conj({})), 0xe79e55e6u);
    EXPECT_EQ(expr_hash(disj({})), 0xa65df859u);
}

}  // namespace
