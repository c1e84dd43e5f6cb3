#pragma once
// Covers to and from the logic kit's set families. Variable i of a cube is
// the part pair 2i (value 0 allowed) and 2i+1 (value 1 allowed).
#include "boolean/cube_list.h"
#include "sis/set_family.h"

// One set per cube, in cover order.
FamilyPtr cover_to_espresso(const CubeList& cover);
// One cube per set, in family order, over the family's own variable count
// (01 -> 0, 10 -> 1, 11 -> don't care). The family is not released.
CubeList espresso_to_cover(const SetFamily& family);
