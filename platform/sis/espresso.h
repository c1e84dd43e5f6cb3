#pragma once
// Two-level minimiser.

#include "sis/set_family.h"

// Option globals of the kit's interface, accepted and ignored: the minimiser
// always runs as they are set by cover_minimise (0, 0, 1, 1), with one
// expand and one irredundant pass, no reduce/expand/irredundant iteration
// and no final sparse pass. Nothing reads them.
extern int recompute_onset;
extern int unwrap_onset;
extern int single_expand;
extern int skip_make_sparse;

// Minimises the ON cover F against the don't-care set D and the OFF set R
// (consumes F; D and R stay the caller's). The result covers every minterm
// of F and none of R; every cube is prime against R and none is removable
// without uncovering a minterm of F outside D. Deterministic. Null when the
// part counts differ or F is null.
FamilyPtr espresso(FamilyPtr f, const SetFamily& d, const SetFamily& r);
