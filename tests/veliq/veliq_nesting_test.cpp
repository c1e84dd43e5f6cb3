/*
 * Checks how deep a parsed predicate is said to be, that the depth check refuses only what lies
 * beyond the limit, and that expansion copes with predicates right at it. The tests build text,
 * parse it and measure the resulting tree, so the counts follow the parser's grouping. The limit
 * test also touches the global exit status, which it resets around each run.
 */
#include <gtest/gtest.h>

#include <string>

#include "runtime/exit_status.h"
#include "veliq/veliq_expansion.h"
#include "veliq/veliq_nesting.h"
#include "veliq_models.h"
#include "veliq_test_support.h"

namespace {

// Levels counted by hand: a chain of one operator group is one level.
TEST(VeliqNesting, ChainsCountAsOneLevel)
{
    struct Case {
        const char* text;
        uint32_t depth;
    } cases[] = {
        {"true", 1},
        {"~true", 2},
        {"~~true", 3},
        {"$P 1", 3},  // state, place, number
        {"a & b & c & d", 2},
        {"a & (b & c)", 3},  // the right operand is nested
        {"a | b & c", 3},    // & inside |
        {"1 + 2 - 3 + 4 = 4", 3},
        {"1 * 2 / 3 % 4 = 0", 3},
        {"(1 + 2) * 3 = 9", 4},  // + under *: another group
        {"a <-> b <-> c <-> d", 2},
        {"a -> b -> c", 3},  // right-associative
        {"\"abc\"[0..][0..] = \"c\"", 4},
        {"forall p in PLACES { $p & a }", 4},
    };
    // The source text is printed on a mismatch, as the depth alone would not tell which row
    // failed.
    for (const Case& c : cases) {
        VeliqExpr e = veliq_parse_ok(c.text, true);
        EXPECT_EQ(veliq_nesting_depth(e), c.depth) << c.text;
    }
}

TEST(VeliqNesting, OnlyNestingBeyondTheLimitIsAnError)
{
    // Tries the last accepted depth and the first refused one.
    for (uint32_t levels : {kVeliqMaxNesting, kVeliqMaxNesting + 1}) {
        // Each ~ adds one level and the constant is the last, so 249 of them before true make 250
        // levels.
        VeliqExpr e = veliq_parse_ok(std::string(levels - 1, '~') + "true");
        EXPECT_EQ(veliq_nesting_depth(e), levels);
        // The status is global, so it is cleared before the check and again afterwards to keep the
        // expected error from leaking into other tests.
        g_exit_status.store(0);
        testing::internal::CaptureStderr();
        bool ok = check_veliq_nesting(e);
        std::string err = testing::internal::GetCapturedStderr();
        bool within = levels <= kVeliqMaxNesting;
        EXPECT_EQ(ok, within);
        EXPECT_EQ(err,
                  within ? "" : "\nError: the predicate is nested more than 250 levels deep\n");
        EXPECT_EQ(g_exit_status.load(), within ? 0u : 2u);
        g_exit_status.store(0);
    }
}

// A chain far longer than the limit is one level, whatever its operator.
TEST(VeliqNesting, LongChainsAreWithinTheLimit)
{
    for (const char* op : {" + ", " <-> ", " & "}) {
        // The operators start with a space, so op[1] is the first character of the symbol. Sums
        // need numbers, and a closing comparison to become Boolean; that makes three levels:
        // comparison, sum, number.
        const char* term = op[1] == '+' ? "1" : "a";
        std::string text = term;
        for (int i = 0; i < 5000; ++i)
            text += std::string(op) + term;
        if (op[1] == '+')
            text += " > 0";
        VeliqExpr e = veliq_parse_ok(text, true);
        EXPECT_LE(veliq_nesting_depth(e), 3u) << op;
    }
}

// The stack-hungriest nesting (each level a quantifier or a let whose
// expansion expands the next) expands at the limit.
TEST(VeliqNesting, NestingAtTheLimitExpands)
{
    // Both texts grow from the inside out, so the core ends up innermost and the x0 it may use is
    // bound by the nearest quantifier.
    std::string quantifiers = "$x0", lets = "$P \"p2\"";
    for (uint32_t i = 0; i + 3 < kVeliqMaxNesting; ++i)
        quantifiers = "exists x" + std::to_string(i) + " in {P \"p1\"} { " + quantifiers + " }";
    // Each round adds two levels, the let and the | in its body. With a limit of 250 there are 123
    // rounds, and the three levels of the core bring the body chain to 249.
    for (uint32_t i = 0; 2 * i + 4 < kVeliqMaxNesting; ++i)
        lets = "let x" + std::to_string(i) + " = $P \"p1\" { x" + std::to_string(i) + " | " + lets +
               " }";
    veliq_models::CyclePrefix f;
    for (const std::string& text : {quantifiers, lets}) {
        VeliqExpr e = veliq_parse_ok(text);
        EXPECT_GE(veliq_nesting_depth(e), kVeliqMaxNesting - 1) << text.substr(0, 30);
        EXPECT_LE(veliq_nesting_depth(e), kVeliqMaxNesting) << text.substr(0, 30);
        expand_and_normalise_veliq_predicate(f.prefix, e);
        EXPECT_NE(e.kind(), VELIQ_FAIL) << text.substr(0, 30);
    }
}

}  // namespace
