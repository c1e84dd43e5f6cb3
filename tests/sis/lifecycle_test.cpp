/*
 * Walks the shared sis_cube through init, resizing and teardown, checking that set_up and
 * part_size follow each step.
 */
#include <gtest/gtest.h>

#include "sis/sis.h"

TEST(Lifecycle, CubeGeometryAndShutdown)
{
    init_sis();
    EXPECT_TRUE(sis_cube.set_up);
    EXPECT_EQ(sis_cube.size, 64);
    EXPECT_EQ(sis_cube.part_size.size(), 64u);
    define_cube_size(-3);  // ignored
    EXPECT_EQ(sis_cube.size, 64);
    // Unlike a negative size, zero is accepted: the geometry stays set up with no variables.
    define_cube_size(0);
    EXPECT_TRUE(sis_cube.set_up);
    EXPECT_EQ(sis_cube.size, 0);
    setdown_cube();
    setdown_cube();  // safe without a geometry
    EXPECT_FALSE(sis_cube.set_up);
    EXPECT_TRUE(sis_cube.part_size.empty());

    // end_sis drops the geometry.
    init_sis();
    end_sis();
    EXPECT_FALSE(sis_cube.set_up);
    EXPECT_TRUE(sis_cube.part_size.empty());
}
