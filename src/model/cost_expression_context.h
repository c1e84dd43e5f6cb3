#pragma once
// Shared by the cost-expression scanner and the generated parser.
#include <cstddef>
#include <cstdint>

struct StgCounts;

struct CostParseContext {
    const char* text;         // the whole expression
    size_t position;          // read position of the scanner
    const StgCounts* counts;  // what the macros refer to
    uint32_t result;          // set by the accepting reduction
};

// The next token for the parser; NUM values go to *value.
int cost_expression_lex(uint32_t* value, CostParseContext* context);

// Reports `reason` on the text marked with "<<<ERROR>>>" at the read position.
void cost_expression_parse_error(CostParseContext* context, const char* reason);
