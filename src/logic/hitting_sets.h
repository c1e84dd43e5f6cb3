#pragma once
// The small minimal hitting sets of a family of sets: every minimal set
// that meets each member and has at most `slack` elements more than the
// smallest such set. Where the whole family of minimal hitting sets is
// exponential, the small ones are often few; this search visits only them.
#include <cstdint>

#include "boolean/cube_list.h"

// The members are the positions a cube fixes to 0. The result holds one
// cube per minimal hitting set of at most k + slack elements (k the fewest
// any hitting set has), 1 at its elements and don't care elsewhere, over
// the family's variables; no order is promised. A family with an empty
// member has no hitting set; an empty family has one, the empty set.
CubeList small_minimal_hitting_sets(const CubeList& family, uint32_t slack);
