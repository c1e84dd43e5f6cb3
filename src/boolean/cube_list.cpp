/*
 * Builds a cover, either empty or holding one cube with each position set to 2, and moves covers
 * by taking their vector.
 */
#include "boolean/cube_list.h"

#include <utility>

CubeList::CubeList(uint32_t n, bool with_universe) : variable_count(n)
{
    if (with_universe) {
        TernaryVector universe(n);
        for (uint32_t i = 0; i < n; ++i)
            universe.set(i, 2);
        cubes.push_back(std::move(universe));
    }
}

CubeList::CubeList(CubeList&& source) noexcept
    : cubes(std::move(source.cubes)), variable_count(source.variable_count)
{
    source.cubes.clear();
}

CubeList& CubeList::operator=(CubeList&& source) noexcept
{
    if (this != &source) {
        cubes = std::move(source.cubes);
        // Move assignment promises only a valid vector, hence the clear; the source's
        // variable_count stays.
        source.cubes.clear();
        variable_count = source.variable_count;
    }
    return *this;
}
