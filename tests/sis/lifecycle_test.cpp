#include <gtest/gtest.h>

#include <cstdio>

#include "sis/sis.h"

TEST(Lifecycle, CubeGeometryAndShutdown)
{
    init_sis();
    define_cube_size(64);
    EXPECT_EQ(sis_cube.size, 64);
    EXPECT_EQ(sis_cube.part_size.size(), 64u);
    define_cube_size(-3);  // ignored
    EXPECT_EQ(sis_cube.size, 64);
    define_cube_size(0);
    EXPECT_TRUE(sis_cube.set_up);
    EXPECT_EQ(sis_cube.size, 0);
    setdown_cube();
    setdown_cube();  // safe without a geometry
    EXPECT_FALSE(sis_cube.set_up);
    EXPECT_TRUE(sis_cube.part_size.empty());

    // end_sis frees the current library.
    FILE* in = std::tmpfile();
    FILE* mid = std::tmpfile();
    std::fputs("GATE zero 1 O=CONST0;\n", in);
    std::rewind(in);
    ASSERT_TRUE(genlib_parse(in, mid, "t", 1));
    std::rewind(mid);
    ASSERT_TRUE(read_library(mid, 1, 0));
    std::fclose(in);
    std::fclose(mid);
    EXPECT_NE(lib_get_library(), nullptr);
    end_sis();
    sf_cleanup();
    EXPECT_EQ(lib_get_library(), nullptr);
}
