#include "sis/lifecycle.h"

#include "sis/library.h"

SisCubeStructure sis_cube;

namespace {
bool g_sis_running = false;
}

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
    g_sis_running = true;
}

void end_sis()
{
    lib_free_library();
    g_sis_running = false;
}

// Families are released when their owners drop them; there is no pool.
void sf_cleanup() {}

void setdown_cube()
{
    sis_cube = SisCubeStructure{};
}
