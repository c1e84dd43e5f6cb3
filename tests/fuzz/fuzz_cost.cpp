// Cost-coefficient expressions (the text after `-ccsc=` and its kin).
#include <string>

#include "fuzz_input.h"
#include "model/cost_expression.h"

// Evaluates the input over fixed STG counts; the bytes are copied into a string to gain a
// terminator, and the evaluator gets a C string, which ends at the first zero byte.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    begin_fuzz_input();
    std::string text(reinterpret_cast<const char*>(data), size);
    StgCounts counts;
    counts.inputs = 3;
    counts.outputs = 2;
    counts.internals = 1;
    counts.dummies = 1;
    counts.places = 9;
    counts.transitions = 12;
    evaluate_cost_expression(text.c_str(), counts);
    return 0;
}
