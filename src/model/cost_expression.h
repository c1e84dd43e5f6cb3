#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

class StgNet;

// The weights of the cost function, evaluated from the `-c` expressions over
// the STG before a run; never negative. The driver hands them to the -R and
// -T tasks.
struct CostCoefficients {
    int32_t coeff_CSC_cores = 0;
    int32_t coeff_USC_cores = 0;
    int32_t coeff_delay = 0;
    int32_t coeff_logic = 0;
    int32_t coeff_seq_insertions = 0;
    int32_t coeff_conc_insertions = 0;
    int32_t coeff_non_locked_signals = 0;
};

// One cost coefficient: its name in `-c` and in the help, its default
// expression, and the field that its value feeds.
struct CostCoefficient {
    const char* name;
    const char* default_text;
    int32_t CostCoefficients::*field;
};

constexpr size_t kCostExpressionCount = 7;

// csc, usc, del, trig, seq, conc, lock, in this order; the defaults are
// "#s*8", "#s*4", "#s*2", "#s*1", "#s*4", "#s*8" and "50".
extern const CostCoefficient kCostCoefficients[kCostExpressionCount];

// The expression of each coefficient, in the order above: a constant of the
// system or the tail of a command-line argument.
using CostTexts = std::array<const char*, kCostExpressionCount>;

CostTexts default_cost_texts();

// The sizes of an STG that the macros #i #o #I #d #s #p #t refer to.
struct StgCounts {
    int32_t inputs = 0;
    int32_t outputs = 0;
    int32_t internals = 0;
    int32_t dummies = 0;
    int32_t places = 0;
    int32_t transitions = 0;
};

// The counts of an STG, from its signal kind boundaries and node lists.
StgCounts stg_counts(const StgNet& net);

// Value of one expression over the counts; 0 after a reported error, or
// whenever the exit status is 2 or more when parsing ends.
int32_t evaluate_cost_expression(const char* text, const StgCounts& counts);
int32_t evaluate_cost_expression(const char* text, const StgNet& net);

// Evaluates the seven expressions in order into their fields; every
// expression is evaluated even after a failure (a failed one gives 0).
CostCoefficients evaluate_cost_coefficients(const CostTexts& texts, const StgCounts& counts);
CostCoefficients evaluate_cost_coefficients(const CostTexts& texts, const StgNet& net);

std::string bad_coefficient_message(const std::string& reason, const std::string& text);
std::string cost_expression_bad_char_message(char c);
