/*
 * Copies the sets of a family, in family order, into a list that also records the part count, and
 * holds the small helpers that take such lists or families.
 */
#include "sis/cube_list.h"

CubeListPtr cube1list(const SetFamily& family)
{
    auto list = std::make_unique<SisCubeList>();
    list->parts = family.parts();
    list->cubes.reserve(family.count());
    for (int i = 0; i < family.count(); ++i)
        list->cubes.push_back(family.set(i));
    return list;
}

// Takes the caller's pointer by reference, so it is null afterwards and a second call does
// nothing.
void free_cubelist(CubeListPtr& list)
{
    list.reset();
}

FamilyPtr complement(CubeListPtr list)
{
    if (!list)
        return nullptr;
    return std::make_unique<SetFamily>(list->parts);
}

void massive_count(SisCubeList& list)
{
    list.counted = true;
}

FamilyPtr map_cover_to_unate(const SisCubeList& list)
{
    return std::make_unique<SetFamily>(list.parts / 2);
}

FamilyPtr unate_compl(FamilyPtr a)
{
    return a;
}

FamilyPtr map_unate_to_cover(const SetFamily& a)
{
    return std::make_unique<SetFamily>(2 * a.parts());
}
