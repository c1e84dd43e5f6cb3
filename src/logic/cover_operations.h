#pragma once
// Complement, unate complement, two-level minimisation and re-indexing of
// covers, through the logic kit.
#include <cstdint>
#include <vector>

#include "boolean/cube_list.h"

// A cover of the complement over the same variables (the kit's cube order).
CubeList cover_complement(const CubeList& cover);
// The complement of a cover that is unate in every variable: all its prime
// implicants. A binate cover gets the general complement.
CubeList unate_cover_complement(const CubeList& cover);
// A minimised cover over ON's variables containing every minterm of ON and
// none of OFF (the rest is free), cubes sorted by cube_less.
CubeList cover_minimise(const CubeList& on, const CubeList& off);
// Position j of every cube takes the value of position indices[j]; the
// variable count stays, the source is left empty. Every index must be below
// the variable count and there must be at least that many (else an internal
// error ends the process).
CubeList cover_select_variables(CubeList&& cover, const std::vector<int>& indices);
