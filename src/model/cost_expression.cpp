/*
 * Turns short arithmetic texts over the sizes of an STG into the integer weights of the cost
 * function. evaluate_cost_expression sets up a parse context and calls the generated parser, which
 * takes its tokens from cost_expression_lex; the context carries the read position, the counts and
 * the result between them. Errors are reported where they are found. The coefficient table ties
 * each text to its field by position, so a CostTexts array must keep the order of the table.
 */
#include "model/cost_expression.h"

#include "runtime/exit_status.h"
#include "runtime/messages.h"
#include "model/cost_expression_context.h"
#include "model/stg_net.h"
#include "cost_expression_parser.h"

namespace {

// Token codes of the generated parser; characters stand for themselves.
constexpr int kEndToken = COST_EXPRESSION_EOF;
constexpr int kNumToken = NUM;

// Writes *value only on success; an unknown letter returns false and leaves it untouched.
bool macro_value(char letter, const StgCounts& c, uint32_t* value)
{
    int32_t v;
    switch (letter) {
        case 'i':
            v = c.inputs;
            break;
        case 'o':
            v = c.outputs;
            break;
        case 'I':
            v = c.internals;
            break;
        case 'd':
            v = c.dummies;
            break;
        case 's':
            // Dummies are left out of the signal total: 3 inputs, 2 outputs, 1 internal and 2
            // dummies give 6, so "#s*8" stands for 48.
            v = c.inputs + c.outputs + c.internals;
            break;
        case 'p':
            v = c.places;
            break;
        case 't':
            v = c.transitions;
            break;
        default:
            return false;
    }
    *value = static_cast<uint32_t>(v);
    return true;
}

}  // namespace

const CostCoefficient kCostCoefficients[kCostExpressionCount] = {
    {"csc", "#s*8", &CostCoefficients::coeff_CSC_cores},
    {"usc", "#s*4", &CostCoefficients::coeff_USC_cores},
    {"del", "#s*2", &CostCoefficients::coeff_delay},
    {"trig", "#s*1", &CostCoefficients::coeff_logic},
    {"seq", "#s*4", &CostCoefficients::coeff_seq_insertions},
    {"conc", "#s*8", &CostCoefficients::coeff_conc_insertions},
    {"lock", "50", &CostCoefficients::coeff_non_locked_signals},
};

CostTexts default_cost_texts()
{
    CostTexts texts;
    for (size_t i = 0; i < kCostExpressionCount; ++i)
        texts[i] = kCostCoefficients[i].default_text;
    return texts;
}

std::string bad_coefficient_message(const std::string& reason, const std::string& text)
{
    return "bad coefficient option: " + reason + " when parsing " + text;
}

std::string cost_expression_bad_char_message(char c)
{
    return std::string("incorrect character: ") + c;
}

int cost_expression_lex(uint32_t* value, CostParseContext* context)
{
    const char* text = context->text;
    size_t& pos = context->position;
    // Only blanks are skipped; a tab ends up in the incorrect character report below.
    while (text[pos] == ' ')
        ++pos;
    char c = text[pos];
    switch (c) {
        case '\0':
            return kEndToken;
        case '%':
        case '(':
        case ')':
        case '*':
        case '+':
        case '-':
        case '/':
            ++pos;
            return c;
        case '#':
            ++pos;
            if (text[pos] != '\0' && macro_value(text[pos], *context->counts, value)) {
                ++pos;
                return kNumToken;
            }
            report_error("invalid token: #");
            return kEndToken;
        default:
            break;
    }
    if (c >= '0' && c <= '9') {
        // A literal beyond the 32-bit signed range is refused, not wrapped.
        uint64_t v = 0;
        bool too_large = false;
        for (; text[pos] >= '0' && text[pos] <= '9'; ++pos) {
            v = v * 10u + static_cast<uint64_t>(text[pos] - '0');
            if (v > static_cast<uint64_t>(INT32_MAX)) {
                too_large = true;
                // Resetting keeps v small while the remaining digits are consumed, so the 64-bit
                // product cannot overflow, and too_large remembers the failure. 2147483647 passes,
                // 2147483648 does not. The read position ends after the last digit, which is where
                // the error marker goes.
                v = 0;
            }
        }
        if (too_large) {
            cost_expression_parse_error(context, "number out of range");
            // The parser stops without a message of its own.
            return COST_EXPRESSION_error;
        }
        *value = static_cast<uint32_t>(v);
        return kNumToken;
    }
    report_error(cost_expression_bad_char_message(c));
    return kEndToken;
}

StgCounts stg_counts(const StgNet& net)
{
    StgCounts c;
    // Signals are laid out as inputs, outputs, internals, dummies, so each count is the distance
    // between two boundaries. With boundaries 3, 5 and 6 and 8 signals in all, the counts are 3,
    // 2, 1 and 2.
    c.inputs = static_cast<int32_t>(net.outputs_begin);
    c.outputs = static_cast<int32_t>(net.internals_begin - net.outputs_begin);
    c.internals = static_cast<int32_t>(net.dummies_begin - net.internals_begin);
    c.dummies = static_cast<int32_t>(net.signals.size() - net.dummies_begin);
    c.places = static_cast<int32_t>(net.places.size());
    c.transitions = static_cast<int32_t>(net.transitions.size());
    return c;
}

void cost_expression_parse_error(CostParseContext* context, const char* reason)
{
    std::string marked(context->text);
    // insert throws if the position lies beyond the end of the text; the scanner keeps within it
    // by not stepping over the terminating zero.
    marked.insert(context->position, "<<<ERROR>>>");
    report_error(bad_coefficient_message(reason, marked));
}

int32_t evaluate_cost_expression(const char* text, const StgCounts& counts)
{
    CostParseContext context{text, 0, &counts, 0};
    int rc = cost_expression_parse(&context);
    if (rc != 0 || run_stopped())
        return 0;
    // The parser's result is unsigned, so a negative value arrives as a large number: 4294967294
    // becomes -2 here and is refused.
    int32_t result = static_cast<int32_t>(context.result);
    if (result < 0) {
        report_error(bad_coefficient_message("coefficient must be non-negative", text));
        return 0;
    }
    return result;
}

int32_t evaluate_cost_expression(const char* text, const StgNet& net)
{
    return evaluate_cost_expression(text, stg_counts(net));
}

CostCoefficients evaluate_cost_coefficients(const CostTexts& texts, const StgCounts& counts)
{
    CostCoefficients coefficients;
    for (size_t i = 0; i < kCostExpressionCount; ++i)
        coefficients.*kCostCoefficients[i].field = evaluate_cost_expression(texts[i], counts);
    return coefficients;
}

CostCoefficients evaluate_cost_coefficients(const CostTexts& texts, const StgNet& net)
{
    // The counts are taken once and shared by all the expressions.
    return evaluate_cost_coefficients(texts, stg_counts(net));
}
