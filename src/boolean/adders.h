#pragma once
// Half and full adders over literals, with shortcuts for constant and
// repeated inputs.
#include <cstdint>

#include "boolean/literal.h"

class SatFormula;

void half_adder(SatFormula& formula, Literal a, Literal b, Literal& sum, Literal& carry,
                int32_t group);
void full_adder(SatFormula& formula, Literal a, Literal b, Literal c, Literal& sum, Literal& carry,
                int32_t group);
