#pragma once
#include <cstdint>

#include "boolean/literal.h"

// Which directions of a gate definition the rest of the formula needs.
inline constexpr int32_t POLARITY_POSITIVE = 1;   // output implies gate
inline constexpr int32_t POLARITY_NEGATIVE = -1;  // gate implies output
inline constexpr int32_t POLARITY_BOTH = 0;       // full equivalence

// Literal of a node or expression, kept by its owner so that a gate is
// defined once, with the directions defined so far.
struct LiteralSlot {
    Literal literal = LIT_UNSET;
    int32_t polarity = POLARITY_BOTH;

    // The slot already answers a request for polarity p.
    bool usable_for(int32_t p) const
    {
        return literal != LIT_UNSET && (polarity == POLARITY_BOTH || polarity == p);
    }
};
