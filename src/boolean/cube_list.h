#pragma once
#include <cstdint>
#include <vector>

#include "boolean/ternary_vector.h"

// A cover: cubes over one variable count, owned by the list.
struct CubeList {
    std::vector<TernaryVector> cubes;
    uint32_t variable_count = 0;

    // Empty, or with one all-don't-care cube when with_universe is set.
    explicit CubeList(uint32_t n = 0, bool with_universe = false);
    CubeList(const CubeList& other) = default;
    CubeList& operator=(const CubeList& other) = default;
    // Takes over the source's cubes; the source is left empty.
    CubeList(CubeList&& source) noexcept;
    CubeList& operator=(CubeList&& source) noexcept;

    uint32_t size() const { return static_cast<uint32_t>(cubes.size()); }
};
