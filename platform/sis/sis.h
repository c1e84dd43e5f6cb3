#pragma once
// Minimal stand-in for the logic-synthesis kit's life-cycle calls. The cube
// structure records the number of binary variables a cube holds.

struct SisCubeStructure {
    int size = 0;        // number of binary variables
    bool set_up = false;
};

extern SisCubeStructure sis_cube;

void define_cube_size(int n);
void init_sis();
void end_sis();
void sf_cleanup();
void setdown_cube();
