#pragma once
// Cube lists, the general complement and the unate-complement path.

#include "sis/set_family.h"

// A list of cubes (copies of a family's sets) with per-variable literal
// counts filled by massive_count.
struct SisCubeList {
    int parts = 0;
    std::vector<SisSet> cubes;
    std::vector<int> zeros;  // per variable: cubes with the value 0
    std::vector<int> ones;   // per variable: cubes with the value 1
    bool counted = false;
};

using CubeListPtr = std::unique_ptr<SisCubeList>;

// Cube list over the family's sets, in order.
CubeListPtr cube1list(const SetFamily& family);
// Releases the list and leaves the pointer null.
void free_cubelist(CubeListPtr& list);

// New family covering exactly the complement of the union of the list's
// cubes; consumes the list. An empty list gives one all-don't-care set.
// Null for a null list.
FamilyPtr complement(CubeListPtr list);

// Fills the per-variable counts of the list.
void massive_count(SisCubeList& list);
// Maps a cover unate in every variable onto a family of n parts: part j set
// when the cube holds a literal of variable j. The phase of each variable is
// kept by the kit for map_unate_to_cover. Null when the list is binate.
FamilyPtr map_cover_to_unate(const SisCubeList& list);
// Minimal hitting sets of the sets of A (the complement of the unate cover,
// one set per prime implicant); consumes A.
FamilyPtr unate_compl(FamilyPtr a);
// Maps the result of unate_compl back to a 2n-part cover: a chosen variable
// gets the literal opposite to its phase in the mapped cover.
FamilyPtr map_unate_to_cover(const SetFamily& a);
