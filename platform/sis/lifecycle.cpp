#include "sis/sis.h"

SisCubeStructure sis_cube;

namespace {
bool g_sis_running = false;
}

void define_cube_size(int n)
{
    sis_cube.size = n;
    sis_cube.set_up = true;
}

void init_sis()
{
    g_sis_running = true;
}

void end_sis()
{
    g_sis_running = false;
}

void sf_cleanup() {}

void setdown_cube()
{
    sis_cube = SisCubeStructure{};
}
