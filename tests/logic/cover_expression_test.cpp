/*
 * Checks the two readable forms of a cover, flat sum-of-products text and factored expressions.
 * The text is compared as exact strings. The random expressions are evaluated at each assignment
 * and compared with the cover's truth table, so a different factoring still passes if it keeps the
 * function and the literal bound.
 */
#include <gtest/gtest.h>

#include "cover_tables.h"
#include "logic/cover_expression.h"

namespace {

using namespace covertest;

TEST(CoverSopText, CubesInOrder)
{
    // Cubes keep the cover's order and are not absorbed: 000 stays although --- covers it. Each
    // literal and each + brings its own leading space, while an empty cover is a bare 0.
    std::vector<std::string> names{"a", "b", "c"};
    struct Case {
        const char* cover;
        const char* text;
        const char* unnamed;
    } cases[] = {
        {"1-0\n-1-", " a c' + b", " x0 x2' + x1"},
        {"", "0", "0"},
        {"---", " 1", " 1"},
        {"000\n---", " a' b' c' + 1", " x0' x1' x2' + 1"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cover_to_sop_text(cover(3, c.cover), &names), c.text);
        EXPECT_EQ(cover_to_sop_text(cover(3, c.cover)), c.unnamed);
    }
}

bool evaluate_at(const LogicExpr& e, uint32_t r, const std::vector<std::string>& names)
{
    // Bit i of r is the value of names[i], as in cover_table. The names must differ, or a later
    // one would overwrite an earlier value in the map.
    std::unordered_map<std::string, bool> values;
    for (size_t i = 0; i < names.size(); ++i)
        values[names[i]] = (r >> i) & 1;
    return expr_evaluate(e, values);
}

TEST(CoverToExpression, SameFunctionAndNoMoreLiteralsThanTheCover)
{
    std::mt19937 rng(61);
    // Names the equation syntax could not read are taken as they are.
    std::vector<std::string> names{"a", "b'c", "x + y", "(d)", "e;"};
    for (int round = 0; round < 200; ++round) {
        uint32_t n = 1 + rng() % 5;
        std::vector<std::string> used(names.begin(), names.begin() + n);
        CubeList c = random_cover(rng, n, 5);
        uint32_t table = cover_table(c);
        LogicExpr e = cover_to_expression(c, &used);
        LogicExpr ne = cover_to_expression(c, &used, true);
        unsigned cover_literals = 0;
        for (const TernaryVector& t : c.cubes)
            for (uint32_t i = 0; i < n; ++i)
                cover_literals += t.get(i) != 2;
        // The bound never drops below 1, so a cover without literals, empty or all dashes, does
        // not demand a count of zero.
        EXPECT_LE(expr_literal_count(e), std::max(cover_literals, 1u)) << cover_to_string(c);
        for (uint32_t r = 0; r < (1u << n); ++r) {
            bool expected = (table >> r) & 1;
            EXPECT_EQ(evaluate_at(e, r, used), expected)
                << cover_to_string(c) << " / " << expr_to_equation(e);
            EXPECT_EQ(evaluate_at(ne, r, used), !expected) << cover_to_string(c);
        }
    }
}

TEST(CoverToExpression, ConstantsAndFactoring)
{
    // Negation swaps the constants, and the complement of x0' is x0.
    struct Case {
        const char* cover;
        bool negated;
        const char* equation;
    } cases[] = {
        {"", false, "0"},   {"", true, "1"},      {"---", false, "1"},
        {"---", true, "0"}, {"1--", false, "x0"}, {"0--", true, "x0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(expr_to_equation(cover_to_expression(cover(3, c.cover), nullptr, c.negated)),
                  c.equation)
            << c.cover;
    // x y + x z factors to x (y + z).
    EXPECT_EQ(expr_literal_count(cover_to_expression(cover(3, "11-\n1-1"))), 3u);
}

}  // namespace
