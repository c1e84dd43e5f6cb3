#pragma once
// Two-level minimiser.

#include "sis/set_family.h"

// Minimises the ON cover F against the don't-care set D and the OFF set R
// (consumes F; D and R stay the caller's). The result covers every minterm
// of F and none of R; every cube is prime against R and none is removable
// without uncovering a minterm of F outside D: one expand and one
// irredundant pass, no reduce/expand/irredundant iteration and no final
// sparse pass. Deterministic. Null when the part counts differ or F is
// null.
FamilyPtr espresso(FamilyPtr f, const SetFamily& d, const SetFamily& r);

// The same result as espresso (F, complement of CARE, R), without building
// the complement: a prime is dropped when the other primes hold every
// minterm of CARE that it holds. Null when the part counts differ or F is
// null.
FamilyPtr espresso_with_care(FamilyPtr f, const SetFamily& care, const SetFamily& r);
