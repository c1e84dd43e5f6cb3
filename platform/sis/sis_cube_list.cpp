/*
 * Copies a family into a list of separate cubes, and turns such a list back into a family in the
 * same order so that cover_complement_of can work on it.
 */
#include "sis/sis_cube_list.h"

#include "sis/cube_ops.h"

CubeListPtr cube1list(const SetFamily& family)
{
    auto list = std::make_unique<SisCubeList>();
    list->parts = family.parts();
    list->cubes.reserve(family.count());
    for (int i = 0; i < family.count(); ++i)
        list->cubes.push_back(family.set(i));
    return list;
}

void free_cubelist(CubeListPtr& list)
{
    list.reset();
}

namespace {

SetFamily family_of(const SisCubeList& list)
{
    SetFamily f(list.parts, static_cast<int>(list.cubes.size()));
    for (const SisSet& c : list.cubes)
        f.add(c);
    return f;
}

}  // namespace

FamilyPtr complement(CubeListPtr list)
{
    if (!list)
        return nullptr;
    SetFamily f = family_of(*list);
    // The family holds its own copies, so the list's memory can go before the complement is
    // computed.
    list.reset();
    return cover_complement_of(f);
}
