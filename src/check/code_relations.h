#pragma once
// Relations between the two configurations of a code-conflict question:
// inclusion, comparability and the difference of two literal vectors.
#include <cstdint>

#include "boolean/literal_vector.h"

class SatFormula;
class StgPrefix;
struct ConfigurationVariables;

// a is a subset of b, event by event over the non-cut-off events.
void encode_stg_inclusion(const StgPrefix& prefix, ConfigurationVariables& a,
                          ConfigurationVariables& b, int32_t group);
// a is a subset of b or b of a, chosen by a fresh frozen selector.
void encode_stg_comparable(const StgPrefix& prefix, ConfigurationVariables& a,
                           ConfigurationVariables& b, int32_t group);
// x and y differ in at least one position (a missing position is false);
// two empty vectors make the formula unsatisfiable.
void encode_code_difference(SatFormula& formula, const LiteralVector& x, const LiteralVector& y,
                            int32_t group);
