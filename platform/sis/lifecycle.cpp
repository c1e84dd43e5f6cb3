/*
 * Keeps the one global cube geometry, which starting the kit sets to 64 variables and ending it
 * resets.
 */
#include "sis/lifecycle.h"

#include <cstddef>

SisCubeStructure sis_cube;

void define_cube_size(int n)
{
    if (n < 0)
        return;
    sis_cube.size = n;
    sis_cube.part_size.assign(static_cast<size_t>(n), 2);
    sis_cube.set_up = true;
}

void init_sis()
{
    define_cube_size(64);
}

void end_sis()
{
    setdown_cube();
}

void setdown_cube()
{
    sis_cube = SisCubeStructure{};
}
