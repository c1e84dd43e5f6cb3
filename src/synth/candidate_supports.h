#pragma once
// The candidate supports of a signal function made from its difference
// sets, and their order.
#include "boolean/cube_list.h"
#include "boolean/ternary_vector.h"

// Fewer chosen signals first, then the lower-indexed signal first.
bool support_less(const TernaryVector& a, const TernaryVector& b);
// The minimal hitting sets of the difference sets (cubes of 0 at their
// signals) with at most one signal more than the smallest, as cubes of 1 at
// their signals, in support order.
CubeList smallest_supports(const CubeList& difference_sets);
