#pragma once
// Life-cycle calls of the logic kit and the global cube geometry.

#include <vector>

struct SisCubeStructure {
    int size = 0;  // number of binary variables
    bool set_up = false;
    std::vector<int> part_size;  // parts per variable (2 each)
};

extern SisCubeStructure sis_cube;

// Sets the current binary-variable count; a negative count is ignored.
void define_cube_size(int n);
void init_sis();
// Ends the kit: frees the current library and the kit's globals.
void end_sis();
void sf_cleanup();
// Drops the geometry and its part-size table; safe when none is set.
void setdown_cube();
