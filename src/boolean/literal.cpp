/*
 * Turns literals and variables into text, testing the reserved codes first, since they would
 * otherwise print as huge variable numbers.
 */
#include "boolean/literal.h"

#include <cstdio>

std::string variable_to_string(uint32_t variable)
{
    if (variable == 0x7FFFFFFFu)
        return "UNINIT";
    if (variable == 0x7FFFFFFEu)
        return "CONST";
    // A 32-bit number has at most ten digits, so it fits with its terminator.
    char text[16];
    snprintf(text, sizeof text, "%u", variable);
    return text;
}

std::string Literal::to_string() const
{
    if (code == LIT_UNSET.code)
        return "UNINIT";
    if (code == LIT_TRUE.code)
        return "TRUE";
    if (code == LIT_FALSE.code)
        return "FALSE";
    std::string text = variable_to_string(variable());
    if (is_negated())
        text += '\'';
    return text;
}
