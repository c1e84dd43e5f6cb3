#pragma once
// Covers over a few variables and their truth tables, for checks against
// plain enumeration. Bit r of a table is the value at the assignment whose
// variable i is bit i of r.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "boolean/cube_list.h"
#include "logic/cube_text.h"

namespace covertest {

inline uint32_t row_mask(uint32_t n)
{
    return n >= 5 ? 0xFFFFFFFFu : (1u << (1u << n)) - 1;
}

inline uint32_t cube_table(const TernaryVector& cube, uint32_t n)
{
    uint32_t table = 0;
    for (uint32_t r = 0; r < (1u << n); ++r) {
        bool in = true;
        for (uint32_t i = 0; i < n && in; ++i) {
            uint32_t v = cube.get(i);
            in = v == 2 || v == ((r >> i) & 1u);
        }
        if (in)
            table |= 1u << r;
    }
    return table;
}

inline uint32_t cover_table(const CubeList& cover)
{
    uint32_t table = 0;
    for (const TernaryVector& cube : cover.cubes)
        table |= cube_table(cube, cover.variable_count);
    return table;
}

inline CubeList cover(uint32_t n, const std::string& text)
{
    CubeList c;
    EXPECT_TRUE(cover_from_string(text, n, c)) << text;
    return c;
}

inline TernaryVector cube(const std::string& text)
{
    TernaryVector c;
    EXPECT_TRUE(cube_from_string(text, c)) << text;
    return c;
}

inline TernaryVector random_cube(std::mt19937& rng, uint32_t n, unsigned free_percent = 40)
{
    TernaryVector c(n);
    for (uint32_t i = 0; i < n; ++i)
        c.set(i, rng() % 100 < free_percent ? 2 : rng() % 2);
    return c;
}

inline CubeList random_cover(std::mt19937& rng, uint32_t n, uint32_t max_cubes)
{
    CubeList c(n);
    uint32_t count = rng() % (max_cubes + 1);
    for (uint32_t k = 0; k < count; ++k)
        c.cubes.push_back(random_cube(rng, n));
    return c;
}

// The minterms of a table as a cover of full cubes.
inline CubeList minterm_cover(uint32_t table, uint32_t n)
{
    CubeList c(n);
    for (uint32_t r = 0; r < (1u << n); ++r) {
        if (!((table >> r) & 1))
            continue;
        TernaryVector m(n);
        for (uint32_t i = 0; i < n; ++i)
            m.set(i, (r >> i) & 1);
        c.cubes.push_back(m);
    }
    return c;
}

}  // namespace covertest
