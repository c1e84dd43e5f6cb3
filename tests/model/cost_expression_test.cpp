/*
 * Checks the evaluator that turns a cost expression, with placeholders for the sizes of an STG,
 * into a non-negative integer, and the table of coefficients built on it. Errors go to stderr and
 * raise a global exit status; while that status is non-zero, evaluation yields 0. evaluate()
 * therefore resets the status around each call and returns value, message and status together, and
 * the tests that call the evaluator directly do the same by hand. The last tests cover the message
 * builders and the display form of parser token names.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "runtime/exit_status.h"
#include "runtime/options.h"
#include "model/cost_expression.h"
#include "model/parser_token_name.h"
#include "model/prefix_records.h"
#include "model/stg_net.h"
#include "stg_fixture.h"

namespace {

// 3 inputs, 2 outputs, 1 internal signal, 1 dummy; 9 places, 11 transitions.
StgCounts small_stg()
{
    // With these numbers #s is 3 + 2 + 1 = 6, because the dummy is not counted as a signal there.
    StgCounts c;
    c.inputs = 3;
    c.outputs = 2;
    c.internals = 1;
    c.dummies = 1;
    c.places = 9;
    c.transitions = 11;
    return c;
}

struct Evaluation {
    int32_t value;
    std::string err;
    uint32_t status;
};

Evaluation evaluate(const char* text, const StgCounts& counts = small_stg())
{
    // A status left over from an earlier case would force the value to 0 whatever the text says.
    g_exit_status = 0;
    testing::internal::CaptureStderr();
    int32_t value = evaluate_cost_expression(text, counts);
    std::string err = testing::internal::GetCapturedStderr();
    // Raising to 0 cannot change the status, so this simply reads it.
    uint32_t status = raise_exit_status(0);
    // Many cases fail on purpose; their status must not leak into the next test or evaluation.
    g_exit_status = 0;
    return {value, err, status};
}

TEST(CostExpression, Values)
{
    // Operators of equal rank group to the left: 8-4-2 is 2, not 6, and 100/10/5 is 2, not 50. A
    // negative final value is an error, so rows with a negative intermediate result add something:
    // -7/2+10 is -3+10 = 7. The smallest integer is spelled 0-2147483647-1 because 2147483648 is
    // refused as a literal. In the last row the sum runs through -2147483648 and -1 to 0.
    struct Case {
        const char* text;
        int32_t value;
    } cases[] = {
        {"8-4-2", 2},
        {"2+3*4", 14},
        {"100/10/5", 2},
        {"7%4%2", 1},
        {"--3", 3},
        {"2*-3+7", 1},
        {"-2*-3", 6},
        {"(2+3)*4", 20},
        {" ( 1 + 2 ) * 3 ", 9},
        {"-7/2+10", 7},  // truncation toward zero
        {"-7%3+10", 9},  // remainder has the sign of the dividend
        {"7%-3", 1},
        {"#i", 3},
        {"#o", 2},
        {"#I", 1},
        {"#d", 1},
        {"#s", 6},
        {"#p", 9},
        {"#t", 11},
        {"#s*8", 48},
        {"#s*4", 24},
        {"#s*2", 12},
        {"#s*1", 6},
        {"50", 50},
        {"#s*8-48", 0},
        {"2147483647", 2147483647},
        {"(0-2147483647-1)/-1-1", 2147483647},  // INT_MIN / -1 wraps, no trap
        {"(0-2147483647-1)%-1", 0},
        {"2147483647+1+2147483647+1", 0},  // sums wrap
    };
    for (const Case& c : cases) {
        Evaluation e = evaluate(c.text);
        EXPECT_EQ(e.value, c.value) << c.text;
        EXPECT_EQ(e.err, "") << c.text;
        EXPECT_EQ(e.status, 0u) << c.text;
    }
}

TEST(CostExpression, ErrorsGiveZeroAndStatusTwo)
{
    // Shared by the messages for a text that breaks off, or goes wrong, where an operand should
    // start.
    const std::string expecting = "expecting NUM or '-' or '('";
    // The marker stands after the text read so far, so in 4/0+1 it comes before the plus sign. The
    // check for a negative result runs after the whole text was parsed and prints no marker. A bad
    // character is reported and then acts as the end of the input: 2x is left with a valid 2 and
    // gives one message, whereas a lone tab leaves nothing and gives a second one. The value is 0
    // in either case because the status is already raised.
    struct Case {
        const char* text;
        std::string err;
    } cases[] = {
        {"2-", "\nError: bad coefficient option: syntax error, unexpected $end, " + expecting +
                   " when parsing 2-<<<ERROR>>>\n"},
        {"", "\nError: bad coefficient option: syntax error, unexpected $end, " + expecting +
                 " when parsing <<<ERROR>>>\n"},
        {"4/0", "\nError: bad coefficient option: division by 0 when parsing 4/0<<<ERROR>>>\n"},
        {"4%(2-2)",
         "\nError: bad coefficient option: division by 0 when parsing 4%(2-2)<<<ERROR>>>\n"},
        // The division is reduced before the next token is read.
        {"4/0+1", "\nError: bad coefficient option: division by 0 when parsing 4/0<<<ERROR>>>+1\n"},
        {"#s*8-100",
         "\nError: bad coefficient option: coefficient must be non-negative when parsing #s*8-100\n"},
        {"2147483647+1",
         "\nError: bad coefficient option: coefficient must be non-negative when parsing "
         "2147483647+1\n"},
        {"#x",
         "\nError: invalid token: #\n"
         "\nError: bad coefficient option: syntax error, unexpected $end, " +
             expecting + " when parsing #<<<ERROR>>>x\n"},
        {"1+#",
         "\nError: invalid token: #\n"
         "\nError: bad coefficient option: syntax error, unexpected $end, " +
             expecting + " when parsing 1+#<<<ERROR>>>\n"},
        {"2x", "\nError: incorrect character: x\n"},
        // Literals beyond the 32-bit range are refused (one message only).
        {"4294967296",
         "\nError: bad coefficient option: number out of range when parsing 4294967296<<<ERROR>>>\n"},
        {"2+99999999999999999999*3",
         "\nError: bad coefficient option: number out of range when parsing "
         "2+99999999999999999999<<<ERROR>>>*3\n"},
        {"2147483648",
         "\nError: bad coefficient option: number out of range when parsing 2147483648<<<ERROR>>>\n"},
        {"\t",
         "\nError: incorrect character: \t\n"
         "\nError: bad coefficient option: syntax error, unexpected $end, " +
             expecting + " when parsing <<<ERROR>>>\t\n"},
        {"1 2",
         "\nError: bad coefficient option: syntax error, unexpected NUM, expecting $end "
         "when parsing 1 2<<<ERROR>>>\n"},
        // Six expected tokens: only the unexpected one is named.
        {"(1",
         "\nError: bad coefficient option: syntax error, unexpected $end when parsing (1<<<ERROR>>>\n"},
        {")", "\nError: bad coefficient option: syntax error, unexpected ')', " + expecting +
                  " when parsing )<<<ERROR>>>\n"},
    };
    for (const Case& c : cases) {
        Evaluation e = evaluate(c.text);
        EXPECT_EQ(e.value, 0) << c.text;
        EXPECT_EQ(e.err, c.err) << c.text;
        EXPECT_EQ(e.status, 2u) << c.text;
    }
}

TEST(CostExpression, NestingIsBoundedByTheParserStack)
{
    // A hundred open parentheses fit on the parser stack and 250 do not. The overflow must be
    // reported as an ordinary error with value 0.
    std::string deep = std::string(100, '(') + "1" + std::string(100, ')');
    EXPECT_EQ(evaluate(deep.c_str()).value, 1);
    // An odd number of signs applied to the 1 alone gives -1, and adding 2 gives 1. If the signs
    // covered the whole sum, the result would be -3 and so an error.
    std::string minus = std::string(101, '-') + "1+2";
    EXPECT_EQ(evaluate(minus.c_str()).value, 1);

    std::string too_deep = std::string(250, '(') + "1" + std::string(250, ')');
    Evaluation e = evaluate(too_deep.c_str());
    EXPECT_EQ(e.value, 0);
    EXPECT_EQ(e.status, 2u);
    // Searching backwards from position 0 can match only at the start, so this tests the prefix.
    // The position of the marker depends on the depth at which the stack runs out, so just its
    // presence is checked.
    EXPECT_EQ(e.err.rfind("\nError: bad coefficient option: memory exhausted when parsing (((", 0),
              0u)
        << e.err;
    EXPECT_NE(e.err.find("<<<ERROR>>>"), std::string::npos);
}

TEST(CostExpression, AnEarlierErrorMakesEveryValueZero)
{
    // The text is valid and nothing is printed; the status from before is what turns 5 into 0.
    g_exit_status = 2;
    testing::internal::CaptureStderr();
    EXPECT_EQ(evaluate_cost_expression("5", small_stg()), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    g_exit_status = 0;
}

TEST(CostCoefficients, DefaultsOverTheStgSizes)
{
    const CostTexts texts = default_cost_texts();
    g_exit_status = 0;
    // For six signals the first four values equal the rows #s*8, #s*4, #s*2 and #s*1 of the table
    // of values above.
    const CostCoefficients c = evaluate_cost_coefficients(texts, small_stg());
    EXPECT_EQ(c.coeff_CSC_cores, 48);
    EXPECT_EQ(c.coeff_USC_cores, 24);
    EXPECT_EQ(c.coeff_delay, 12);
    EXPECT_EQ(c.coeff_logic, 6);
    EXPECT_EQ(c.coeff_seq_insertions, 24);
    EXPECT_EQ(c.coeff_conc_insertions, 48);
    EXPECT_EQ(c.coeff_non_locked_signals, 50);
    EXPECT_EQ(raise_exit_status(0), 0u);
}

TEST(CostCoefficients, CountsComeFromTheStg)
{
    // Signals added out of kind order: the counts follow the sorted table.
    StgNet net;
    const std::pair<const char*, SignalKind> signals[] = {
        {"d", SIGNAL_DUMMY}, {"o1", SIGNAL_OUTPUT}, {"a", SIGNAL_INPUT}, {"x", SIGNAL_INTERNAL},
        {"b", SIGNAL_INPUT}, {"o2", SIGNAL_OUTPUT}, {"c", SIGNAL_INPUT},
    };
    for (const auto& [name, kind] : signals)
        add_signal(net, name, kind);
    net.sort_signals();
    // Nine places and, below, eleven transitions give the same sizes as small_stg(), so the
    // overload that takes a net must agree with the one that takes counts.
    for (int i = 0; i < 9; ++i)
        fixture::add_stg_place(net, "p" + std::to_string(i));
    // The index runs through all seven signals, so the dummy has transitions too, and #t counts
    // them with the others.
    for (int i = 0; i < 11; ++i)
        fixture::add_stg_transition(net, "t" + std::to_string(i), net.signals[i % 7], SIGN_PLUS);

    struct Case {
        const char* text;
        int32_t value;
    } cases[] = {{"#i", 3}, {"#o", 2}, {"#I", 1}, {"#d", 1}, {"#s", 6}, {"#p", 9}, {"#t", 11}};
    for (const Case& c : cases) {
        g_exit_status = 0;
        EXPECT_EQ(evaluate_cost_expression(c.text, net), c.value) << c.text;
    }

    const CostCoefficients c = evaluate_cost_coefficients(default_cost_texts(), net);
    EXPECT_EQ(c.coeff_CSC_cores, 48);
    EXPECT_EQ(c.coeff_non_locked_signals, 50);
    EXPECT_EQ(raise_exit_status(0), 0u);
}

TEST(CostCoefficients, AFailureZeroesItAndEveryLaterOneButAllAreParsed)
{
    CostTexts texts = default_cost_texts();
    // The texts are evaluated in order. Entries 0 and 1 are done before this failure and keep 48
    // and 24; from here on the raised status turns each value into 0, including those of valid
    // texts.
    texts[2] = "4/0";  // del
    texts[5] = "2x";   // conc: still scanned, so reported
    g_exit_status = 0;
    testing::internal::CaptureStderr();
    const CostCoefficients c = evaluate_cost_coefficients(texts, small_stg());
    std::string err = testing::internal::GetCapturedStderr();
    // Both messages are expected, in the order of the entries: a failure does not stop the later
    // texts from being parsed.
    EXPECT_EQ(err,
              "\nError: bad coefficient option: division by 0 when parsing 4/0<<<ERROR>>>\n"
              "\nError: incorrect character: x\n");
    EXPECT_EQ(c.coeff_CSC_cores, 48);
    EXPECT_EQ(c.coeff_USC_cores, 24);
    EXPECT_EQ(c.coeff_delay, 0);
    EXPECT_EQ(c.coeff_logic, 0);
    EXPECT_EQ(c.coeff_seq_insertions, 0);
    EXPECT_EQ(c.coeff_conc_insertions, 0);
    EXPECT_EQ(c.coeff_non_locked_signals, 0);
    EXPECT_EQ(raise_exit_status(0), 2u);
    g_exit_status = 0;
}

TEST(CostMessages, Builders)
{
    // The builders return the bare text; the line break and the word Error seen in the captured
    // output are added when it is printed.
    EXPECT_EQ(bad_coefficient_message("r", "t"), "bad coefficient option: r when parsing t");
    EXPECT_EQ(cost_expression_bad_char_message('?'), "incorrect character: ?");
}

TEST(ParserTokenDisplayName, QuotedNamesLoseTheirQuotes)
{
    struct Case {
        const char* name;
        const char* shown;
    } cases[] = {
        {"NUM", "NUM"},
        {"'+'", "'+'"},
        {"$end", "$end"},
        {"\"$end\"", "$end"},
        {"\"a\\\\b\"", "a\\b"},      // doubled backslash becomes one
        {"\"a\\nb\"", "\"a\\nb\""},  // any other backslash sequence: unchanged
        {"\"it's\"", "\"it's\""},    // apostrophe: unchanged
        {"\"a,b\"", "\"a,b\""},      // comma: unchanged
        {"\"open", "\"open"},        // no closing quote: unchanged
        {"\"\"", ""},
    };
    for (const Case& c : cases) {
        // With a null buffer the function just returns the length, so a caller can reserve space
        // first; the second call writes the name and must return the same length.
        std::ptrdiff_t n = parser_token_display_name(nullptr, c.name);
        EXPECT_EQ(n, static_cast<std::ptrdiff_t>(strlen(c.shown))) << c.name;
        char buf[64];
        // The buffer is filled beforehand and compared over exactly n characters, so the check
        // does not depend on a terminating zero being written.
        memset(buf, '#', sizeof buf);
        EXPECT_EQ(parser_token_display_name(buf, c.name), n) << c.name;
        EXPECT_EQ(std::string(buf, static_cast<size_t>(n)), c.shown) << c.name;
    }
}

}  // namespace
