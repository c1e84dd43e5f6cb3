#pragma once
// Start and end of the logic kit and its global cube geometry.

#include <vector>

struct SisCubeStructure {
    int size = 0;  // number of binary variables
    bool set_up = false;
    std::vector<int> part_size;  // parts per variable (2 each)
};

extern SisCubeStructure sis_cube;

// Sets the current binary-variable count; a negative count is ignored.
void define_cube_size(int n);
// Starts the kit with the cube geometry of 64 variables.
void init_sis();
// Ends the kit: drops the cube geometry.
void end_sis();
// Drops the geometry and its part-size table; safe when none is set.
void setdown_cube();
